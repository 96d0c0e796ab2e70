// Record files of the host's record-file library: fixed-record files (DB_RFAF)
// and variable-record list files (DB_RVAF) behind one base (DB_Master), in a
// small binary format of our own (see FORMAT.md beside the code). Files are read
// and written whole; nothing is cached between objects.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DB_Master {
public:
    DB_Master() = default;
    virtual ~DB_Master();
    DB_Master(const DB_Master&) = delete;
    DB_Master& operator=(const DB_Master&) = delete;

    // The object's records as loaded or built; null until read or initialised.
    struct Data;
    Data* data = nullptr;

    // Opens a file (Windows form) for reading or writing; -1 on failure. The
    // write handle collects the bytes and replaces the file on closef.
    int r_openf(const char* file);
    int w_openf(const char* file);
    // Closes a handle; for a write handle the file is replaced now. False when
    // that failed (the old file is then left as it was).
    bool closef(int handle);
    // Writes the object's records to a write handle; false without data.
    bool writef(int handle);
    // Extension data kept with the records (a fixed number of bytes).
    bool put_ext_data(const void* bytes, unsigned short size);
    std::string ext_data() const;

protected:
    virtual std::string Serialize() const = 0;
    std::string* ReadBuffer(int handle);
};

class DB_RFAF : public DB_Master {
public:
    // Counters read directly by callers after a read: records in use and the
    // highest record number in use.
    unsigned short rec_count = 0;
    unsigned short max_rec = 0;

    // Numbers at and above this are refused by append (65001 in the library).
    static unsigned short append_limit;

    // Reads a whole file. `rec_size` is the size of the caller's record: a file
    // that declares another record size is not a file of the caller's kind and
    // reads as a failure without data, so no record is ever copied past the
    // caller's buffer.
    bool readf(int handle, unsigned short rec_size);
    // Makes an empty file: version, extension size, first record number,
    // record size, reserve. Records are numbered from 1.
    bool init(unsigned short version, unsigned short ext_size, unsigned short first, unsigned short rec_size,
              unsigned short reserve);
    bool is_empty(unsigned short n) const;
    void empty(unsigned short n);
    // Appends a record of `size` bytes after the highest one; its number, or
    // append_limit and above on failure (also when `size` is not the file's
    // record size).
    unsigned short append(const void* record, size_t size);
    // Puts a record of `size` bytes at number n (the file grows as needed);
    // false without data, for n 0, for n at the append limit and when `size`
    // is not the file's record size.
    bool put(unsigned short n, const void* record, size_t size);
    // The bytes of record n (record size), or empty when unused.
    std::string get(unsigned short n) const;
    unsigned short rec_size() const;

protected:
    std::string Serialize() const override;

private:
    void Recount();
};

class DB_RVAF : public DB_Master {
public:
    bool readf(int handle);
    // Makes an empty list.
    void init();
    size_t count() const;
    std::string get(size_t i) const;
    void append(const std::string& record);
    void clear();

protected:
    std::string Serialize() const override;
};
