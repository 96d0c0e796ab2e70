// Fuzz target of the distiller's job decoder: the first byte chooses the
// message form, the rest is the message data as another process sent it.
#include <cstddef>
#include <cstdint>

#include "distiller/job.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint32_t id = data[0] & 1 ? distiller::kRecordJob : distiller::kCommandJob;
    auto job = distiller::DecodeJob(id, data + 1, size - 1);
    if (job) {
        unsigned char record[distiller::kRecordSize];
        distiller::EncodeRecord(job->ps, job->pdf, record);
        (void)distiller::EncodeCommandLine(job->ps, job->pdf, job->options);
    }
    return 0;
}
