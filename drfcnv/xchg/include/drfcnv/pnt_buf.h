// The point buffers of the DXF writer (module PNT_BUF): a buffer of plain
// points, filled directly or by interpolating a contour's cubic curve between
// its vertices, and a buffer of contour vertex records. Each holds at most
// 30000 records in pages of 3000 taken on demand; further puts are dropped.
// Process-wide state, one conversion at a time.
#pragma once
#include <cstdint>

#include "draftdb/records.h"

constexpr int32_t HEEP_ONE_BUFF = 3000;
constexpr int32_t HEEP_PAGE = 10;
constexpr int32_t PNT_BUFF_MAX = 30000;
constexpr int32_t CONTA_LOOP = 10;

void POINT_BUFFER_INIT();
void POINT_BUFFER_PUT(const coord_rec& rec);
int16_t POINT_BUFFER_MAX();
void POINT_BUFFER_GET(int16_t idx, coord_rec& rec);
void POINTBUFFERHEEPCLOSE();
void CONTA_POINT_BUFFER_PUT(const conta_point_rec& p);
void CONTA_POINT_BUFFER_INIT();
void CONTA_POINT_BUFFER_PUT_ONLY(const conta_point_rec& p);
bool CONTA_POINT_BUFFER_GET_ONLY(uint16_t index, conta_point_rec& p);
int16_t CONTA_POINT_BUFFER_COUNT();
void CONTA_POINT_BUFFER_FINISH();

// Pages held by each buffer (for the memory rule: a page per 3000 records).
int32_t POINT_BUFFER_PAGES();
int32_t CONTA_POINT_BUFFER_PAGES();
