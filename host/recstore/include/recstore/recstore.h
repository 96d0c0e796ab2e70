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

// A list of fixed-size records kept in memory, numbered from 1 in the order
// they were appended; deleting a record closes the gap. A result above 65000
// is a failure.
class DB_RFAV {
public:
    static constexpr unsigned kFailure = 65001;

    // version, extension size, first number, record size, reserve (as DB_RFAF).
    DB_RFAV(unsigned short version, unsigned short ext_size, unsigned short first, unsigned short rec_size,
            unsigned short reserve);
    // Empties the list (same parameters).
    void init();
    // Appends a record of exactly the record size; its number, or kFailure.
    unsigned append(const void* record, size_t size);
    // Copies record n (record size bytes) into out; n, or kFailure when there is none.
    unsigned read(unsigned n, void* out, size_t size) const;
    // Removes record n; n, or kFailure when there is none.
    unsigned remove(unsigned n);
    unsigned count() const { return static_cast<unsigned>(records_.size()); }
    unsigned short rec_size() const { return rec_size_; }

private:
    unsigned short rec_size_;
    unsigned short reserve_;
    std::vector<std::string> records_;
};

