// The exports of ImgInfo, the image information library: the type, pixel
// sizes and resolutions (dots per metre) of an image file, read by the
// imaging kit. Both return 1 (true) or 0 (false).
#pragma once

extern "C" {
// type: the kit's 16-bit image type, sign-extended (1 = monochrome); flag: 1.0
// on success; first size / resolution: y (height), second: x (width).
unsigned char GETIMAGEFILE2(int* type, double* flag, double* first_size, double* second_size,
                            double* first_resolution, double* second_resolution, const char* file);
// The same without the type.
unsigned char GETIMAGEFILE(double* flag, double* first_size, double* second_size, double* first_resolution,
                           double* second_resolution, const char* file);
}

using GETIMAGEFILE2Fn = unsigned char (*)(int*, double*, double*, double*, double*, double*, const char*);
using GETIMAGEFILEFn = unsigned char (*)(double*, double*, double*, double*, double*, const char*);
