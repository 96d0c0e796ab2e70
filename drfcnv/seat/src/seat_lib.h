// The record-file library behind both seats: one class, one instance per seat
// (the symbol seat and the line-symbol seat keep their own state).
#pragma once
#include <string>
#include <string_view>

#include "drfcnv/seat.h"
#include "filesvc/filesvc.h"

namespace seat {

class SeatLib {
public:
    explicit SeatLib(const char* default_name) : default_name_(default_name) {}
    void Open(SSCB& scb, std::string_view name, uint8_t mode);
    void Find(SSCB& scb, int16_t symno, std::string& name, double& x, double& y, int16_t& count, bool& err);
    void GetPrim(SSCB& scb, seat_prm_rec& prim);
    bool GetName(SSCB& scb, int16_t symno, std::string& name);
    void Close(SSCB& scb);

private:
    bool ReadIndex(int32_t n, seat_idx_rec& rec);
    bool ReadData(int32_t n, void* rec);
    bool Usable(const seat_idx_rec& rec) const;
    void FirstSymbol(SSCB& scb);
    void NextSymbol(SSCB& scb);
    void ReadHeader(SSCB& scb, std::string& name, double& x, double& y, int16_t& count);

    const char* default_name_;
    int32_t max_idx_ = -1;  // highest index record number
    int32_t max_dat_ = -1;  // highest data record number
    int32_t lower_ = 0;     // first entry with a positive symbol number
    int16_t max_symno_ = -1;
    bool changed_ = false;
    std::string copied_stamp_;  // the seat files the work copies were last made from
    bool memo_set_ = false;
    int32_t memo_sid_ = -1;
    seat_idx_rec memo_rec_{};
    filesvc::RecordFile idx_, dat_;
};

}  // namespace seat
