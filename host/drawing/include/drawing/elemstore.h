// The host's element store DEM: numbered blocks of drawing elements, the
// current attributes every new element takes, the matrix table, and the block
// and group cursors DEMBLK / DEMGRP. In memory only; no painting, no undo log.
#pragma once
#include <algorithm>
#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "drawing/levelcurves.h"
#include "drawing/planegeom.h"
#include "drawing/route.h"
#include "drawing/textstyles.h"

// Element codes the host's element store uses.
enum : uint16_t {
    ELM_POINT = 3,
    ELM_LINE = 10,
    ELM_ARROW = 11,
    ELM_RECT = 12,
    ELM_CIRCLE = 20,
    ELM_ARC = 21,
    ELM_PIE = 24,
    ELM_STR = 30,
    ELM_MEASSTR = 31,
    ELM_VDATA = 32,
    ELM_REF = 50,
    ELM_IMAGE = 51,
    ELM_POLYLINE = 65,
    ELM_POLYGON = 66,
    ELM_SPLINE = 74,
    ELM_CONTOUR = 76,
    ELM_ROUTE = 77,
    ELM_FRECT = 140,
    ELM_FCIRCLE = 148,
    ELM_FPIE = 152,
    ELM_FPOLYGON = 194,
};

// Block flag: the block holds paper-area coordinates.
constexpr uint8_t BLKFLAG_PAPER = 128;
constexpr uint16_t DEM_NO_BLOCK = 0xFFFF;
constexpr uint32_t DEM_NO_ELEMENT = 0xFFFFFFFFu;

// The attributes each new element takes.
struct DEMATTR {
    uint8_t mtrx = 0;    // matrix number (0 = none)
    uint8_t layer = 1;   // 1-17
    uint8_t color = 0;   // line colour (palette index)
    uint8_t color2 = 0;  // second colour
    uint8_t width = 0;   // pen width index
    uint8_t lntype = 0;  // line type 0-7
    uint16_t page = 0;   // page number (1-based; 0 = none)
    uint16_t group = 0;  // group of new blocks
};

// An image placed on the paper: bare file name (11 bytes + NUL), flags, the
// paper rectangle and the crop rectangle in image pixels.
struct GDBIMAGE {
    char name[12] = {};
    uint8_t missing = 0;
    uint8_t crop = 0;
    uint8_t kind = 0;
    uint8_t frame = 0;
    uint8_t flag = 0;   // 0x80: a metafile pasted from the clipboard
    uint8_t flag2 = 0;
    RECTX rect;
    int16_t crop_l = 0, crop_t = 0, crop_r = 0, crop_b = 0;
    // A clip in image pixels: 0 none, 1 rectangle (x, y, w, h, angle),
    // 2 circle (x, y, r).
    uint8_t clip = 0;
    int32_t clip_x = 0, clip_y = 0, clip_w = 0, clip_h = 0, clip_r = 0;
    double clip_ang = 0.0;
};

// The points of an element: up to two held in the element itself (a line,
// a circle, a text or a reference needs no memory of its own), more in the
// store's memory of elements. A vector's ways for the callers: size,
// indexing, iteration, assign, push_back, and a copy as a std::vector.
class ElmPoints {
public:
    using value_type = PT;
    using iterator = PT*;
    using const_iterator = const PT*;
    using size_type = size_t;

    ElmPoints() : store_() {}
    ElmPoints(std::initializer_list<PT> pts) : ElmPoints() { assign(pts.begin(), pts.end()); }
    ElmPoints(const std::vector<PT>& pts) : ElmPoints() { assign(pts.begin(), pts.end()); }
    ElmPoints(const ElmPoints& o) : ElmPoints() { assign(o.begin(), o.end()); }
    ElmPoints(ElmPoints&& o) noexcept : ElmPoints() { Take(o); }
    ElmPoints& operator=(const ElmPoints& o) {
        if (this != &o) assign(o.begin(), o.end());
        return *this;
    }
    ElmPoints& operator=(ElmPoints&& o) noexcept {
        if (this != &o) {
            Free();
            Take(o);
        }
        return *this;
    }
    ElmPoints& operator=(std::initializer_list<PT> pts) {
        assign(pts.begin(), pts.end());
        return *this;
    }
    ElmPoints& operator=(const std::vector<PT>& pts) {
        assign(pts.begin(), pts.end());
        return *this;
    }
    ~ElmPoints() { Free(); }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    size_t capacity() const { return cap_; }
    PT* data() { return OnHeap() ? store_.heap : store_.in; }
    const PT* data() const { return OnHeap() ? store_.heap : store_.in; }
    PT& operator[](size_t i) { return data()[i]; }
    const PT& operator[](size_t i) const { return data()[i]; }
    PT* begin() { return data(); }
    PT* end() { return data() + size_; }
    const PT* begin() const { return data(); }
    const PT* end() const { return data() + size_; }
    PT& front() { return data()[0]; }
    const PT& front() const { return data()[0]; }
    PT& back() { return data()[size_ - 1]; }
    const PT& back() const { return data()[size_ - 1]; }

    void clear() { size_ = 0; }
    void reserve(size_t n);
    void push_back(const PT& p) {
        if (size_ == cap_) reserve(size_t{cap_} * 2);
        data()[size_++] = p;
    }
    void assign(size_t n, const PT& p) {
        clear();
        reserve(n);
        for (size_t i = 0; i < n; ++i) data()[i] = p;
        size_ = static_cast<uint32_t>(n);
    }
    template <typename It>
    void assign(It first, It last) {
        clear();
        reserve(static_cast<size_t>(std::distance(first, last)));
        PT* d = data();
        for (; first != last; ++first) d[size_++] = *first;
    }
    // Bytes the points take outside the element (0 while they fit in it).
    size_t HeapBytes() const { return OnHeap() ? size_t{cap_} * sizeof(PT) : 0; }

    operator std::vector<PT>() const { return std::vector<PT>(begin(), end()); }
    bool operator==(const ElmPoints& o) const { return std::equal(begin(), end(), o.begin(), o.end()); }
    bool operator==(const std::vector<PT>& o) const { return std::equal(begin(), end(), o.begin(), o.end()); }

private:
    static constexpr uint32_t kInPlace = 2;
    bool OnHeap() const { return cap_ > kInPlace; }
    static void FreeHeap(PT* heap, size_t cap);
    void Free() {
        if (OnHeap()) FreeHeap(store_.heap, cap_);
        cap_ = kInPlace;
        size_ = 0;
    }
    void Take(ElmPoints& o) {
        if (o.OnHeap()) {
            store_.heap = o.store_.heap;
        } else {
            for (uint32_t i = 0; i < o.size_; ++i) store_.in[i] = o.store_.in[i];
        }
        size_ = o.size_;
        cap_ = o.cap_;
        o.size_ = 0;
        o.cap_ = kInPlace;
    }
    union Store {
        PT in[kInPlace];
        PT* heap;
        Store() : in() {}
    } store_;
    uint32_t size_ = 0;
    uint32_t cap_ = kInPlace;
};

// What few elements carry beyond their points and sizes: texts their string
// and text defaults, contours their directions, turned references their
// angle, images, variable data and routes their values. Held apart, each
// kind with only its own part, so that an element of the other kinds stays
// small; an element given a part its kind does not hold gets all of them
// (DEMELMX).
struct DEMELMX {
    std::string text;  // text elements (CP932)
    GENESTR str;       // text defaults captured by AppendStr
    MEASSTR meas;      // captured by AppendVStr
    double dirs[4] = {};  // contour: start, second, before-end and end directions
    int split = 0;        // contour: points per span of its curve
    double angle = 0.0;   // reference: its angle
    // The rarest: an image, variable data (code 32), a road alignment (code 77).
    struct Rare {
        GDBIMAGE image;
        std::vector<uint8_t> data;
        TRoute route;
    };
    std::unique_ptr<Rare> rare;

    DEMELMX() = default;
    DEMELMX(const DEMELMX& o);
    DEMELMX& operator=(const DEMELMX& o);
};

// The extra part an element holds, if any: one pointer whose low bits tell
// which kind of part it points to.
class DEMELMXREF {
public:
    enum Kind : uintptr_t { kNone = 0, kText = 1, kMeas = 2, kContour = 3, kAll = 4, kAngle = 5 };
    DEMELMXREF() = default;
    DEMELMXREF(const DEMELMXREF& o);
    DEMELMXREF(DEMELMXREF&& o) noexcept : v_(o.v_) { o.v_ = 0; }
    DEMELMXREF& operator=(const DEMELMXREF& o);
    DEMELMXREF& operator=(DEMELMXREF&& o) noexcept {
        if (this != &o) {
            Free();
            v_ = o.v_;
            o.v_ = 0;
        }
        return *this;
    }
    ~DEMELMXREF() { Free(); }

    Kind kind() const { return static_cast<Kind>(v_ & 7); }
    void* get() const { return reinterpret_cast<void*>(v_ & ~uintptr_t{7}); }
    // Makes an empty part of `kind` in place of what is held.
    void* Make(Kind kind);
    void Free();

private:
    uintptr_t v_ = 0;
};

// 72 bytes: what each kind needs and no more. The radius (circles) and the
// size (rectangles, references, contours) share their place, as do the
// symbol code (references) and the end flags (arrows): no kind has both. A
// reference's angle, when not 0, is held apart (Angle, SetAngle): a drawing
// holds many more lines than references.
struct DEMELM {
    uint16_t code = 0;
    union {
        uint16_t refcode = 0;  // reference: symbol code (n + 255) or mark code
        struct {
            uint8_t flag1;  // arrow: flags of the start and the end
            uint8_t flag2;
        };
    };
    DEMATTR attr;
    bool deleted : 1 = false;
    bool undo_deleted : 1 = false;
    bool displayable : 1 = true;
    bool closed : 1 = false;         // spline, contour: closed
    bool chosen : 1 = false;         // highlighted (choose state)
    bool undo_recorded : 1 = true;   // appended while undo recording was on
    ElmPoints pts;     // line 2, arc 3 (start, middle, end), circle 1, polyline n, text/ref 1
    union {
        double r = 0.0;  // circle radius
        double size;     // rectangle height, reference size, contour height
    };

    DEMELM() = default;
    DEMELM(const DEMELM& o) { *this = o; }
    DEMELM(DEMELM&&) noexcept = default;
    DEMELM& operator=(const DEMELM& o);
    DEMELM& operator=(DEMELM&&) noexcept = default;

    // What the element carries beyond points and sizes, read (an element
    // without it gives the defaults: an empty text, default text styles,
    // zero directions) and written (Edit* makes it when the element has
    // none yet).
    const std::string& Text() const;
    const GENESTR& Str() const;
    const MEASSTR& Meas() const;
    const double* Dirs() const;
    int Split() const;
    // A reference's angle (0 unless set).
    double Angle() const;
    void SetAngle(double v);
    const GDBIMAGE& Image() const { return RareOr().image; }
    const std::vector<uint8_t>& Data() const { return RareOr().data; }
    const TRoute& Route() const { return RareOr().route; }
    std::string& EditText();
    GENESTR& EditStr();
    MEASSTR& EditMeas();
    double* EditDirs();
    void SetSplit(int n);
    GDBIMAGE& EditImage() { return Rare().image; }
    std::vector<uint8_t>& EditData() { return Rare().data; }
    TRoute& EditRoute() { return Rare().route; }
    // Bytes the element holds outside itself (its points, texts and data).
    uint64_t HeldBytes() const;

private:
    static const DEMELMX& Defaults();
    const DEMELMX::Rare& RareOr() const;
    DEMELMX& All();
    DEMELMX::Rare& Rare();
    DEMELMXREF x_;
};
static_assert(sizeof(void*) != 8 || sizeof(DEMELM) == 72, "an element is 72 bytes");

// The contour line a contour element (code 76) holds: its points, closed
// flag, height and directions.
CONTLINE ElmContour(const DEMELM& e);

// An element's number in the whole store: its block in the high 16 bits and
// its position in the block below. 0xFFFFFFFE stands for a whole block.
constexpr uint32_t DEM_WHOLE_BLOCK = 0xFFFFFFFEu;
inline uint32_t DEMELMNO(uint16_t blk, uint32_t index) { return (uint32_t(blk) << 16) | (index & 0xFFFFu); }
inline uint16_t DEMELM_BLOCK(uint32_t element) { return static_cast<uint16_t>(element >> 16); }
inline uint32_t DEMELM_INDEX(uint32_t element) { return element & 0xFFFFu; }

// The elements of one block, with a vector's ways for the callers (size,
// indexing, iteration, push_back, back, clear, a copy as a std::vector). The
// first up to 16 elements sit in one small run that grows as a vector does;
// past them the elements go into runs of 16, 32, 64 ... 512 and then of 512
// each, that are never moved: a large block grows without copying what it
// holds, and what it holds unused is at most one run (40 KB), not the spare
// half a doubling leaves (a read that fills blocks of tens of thousands of
// elements would otherwise keep megabytes of them unused, and touched).
class DEMELMS {
public:
    using value_type = DEMELM;
    using size_type = size_t;
    using difference_type = std::ptrdiff_t;
    using reference = DEMELM&;
    using const_reference = const DEMELM&;

    template <bool Const>
    class Iter {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = DEMELM;
        using difference_type = std::ptrdiff_t;
        using pointer = std::conditional_t<Const, const DEMELM*, DEMELM*>;
        using reference = std::conditional_t<Const, const DEMELM&, DEMELM&>;
        using Owner = std::conditional_t<Const, const DEMELMS*, DEMELMS*>;

        Iter() = default;
        Iter(Owner o, size_t i) : o_(o), i_(i) {}
        operator Iter<true>() const { return Iter<true>(o_, i_); }
        reference operator*() const { return (*o_)[i_]; }
        pointer operator->() const { return &(*o_)[i_]; }
        reference operator[](difference_type n) const { return (*o_)[i_ + n]; }
        Iter& operator++() { ++i_; return *this; }
        Iter operator++(int) { Iter t = *this; ++i_; return t; }
        Iter& operator--() { --i_; return *this; }
        Iter operator--(int) { Iter t = *this; --i_; return t; }
        Iter& operator+=(difference_type n) { i_ += n; return *this; }
        Iter& operator-=(difference_type n) { i_ -= n; return *this; }
        Iter operator+(difference_type n) const { return Iter(o_, i_ + n); }
        friend Iter operator+(difference_type n, const Iter& it) { return it + n; }
        Iter operator-(difference_type n) const { return Iter(o_, i_ - n); }
        difference_type operator-(const Iter& o) const {
            return static_cast<difference_type>(i_) - static_cast<difference_type>(o.i_);
        }
        bool operator==(const Iter& o) const { return i_ == o.i_; }
        auto operator<=>(const Iter& o) const { return i_ <=> o.i_; }

    private:
        Owner o_ = nullptr;
        size_t i_ = 0;
    };
    using iterator = Iter<false>;
    using const_iterator = Iter<true>;

    DEMELMS() = default;
    DEMELMS(const DEMELMS& o) { *this = o; }
    DEMELMS(DEMELMS&& o) noexcept { Swap(o); }
    DEMELMS& operator=(const DEMELMS& o);
    DEMELMS& operator=(DEMELMS&& o) noexcept {
        if (this != &o) {
            DEMELMS gone;
            gone.Swap(o);
            Swap(gone);
        }
        return *this;
    }
    ~DEMELMS() { Release(); }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Slots taken so far (held, whether used or not).
    size_t capacity() const { return runs_n_ ? RunStart(runs_n_) + RunSize(runs_n_) : first_cap_; }
    DEMELM& operator[](size_t i) { return i < kFirst ? first_[i] : runs_[Run(i)][i - RunStart(Run(i))]; }
    const DEMELM& operator[](size_t i) const {
        return i < kFirst ? first_[i] : runs_[Run(i)][i - RunStart(Run(i))];
    }
    DEMELM& front() { return (*this)[0]; }
    const DEMELM& front() const { return (*this)[0]; }
    DEMELM& back() { return (*this)[size_ - 1]; }
    const DEMELM& back() const { return (*this)[size_ - 1]; }
    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, size_); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size_); }

    void push_back(DEMELM&& e) { new (Slot()) DEMELM(std::move(e)); ++size_; }
    void push_back(const DEMELM& e) {
        DEMELM copy(e);  // e may be one of these elements, which growing moves
        push_back(std::move(copy));
    }
    // Removes every element; the slots stay for what comes next.
    void clear();

    operator std::vector<DEMELM>() const { return std::vector<DEMELM>(begin(), end()); }

private:
    static constexpr size_t kFirst = 16;
    // Runs 1 to kDoubling double: run k holds [8 << k, 16 << k). Past them
    // every run holds kRunSize elements (as many as the last doubling one).
    static constexpr size_t kDoubling = 6;
    static constexpr size_t kRunShift = kDoubling + 3;
    static constexpr size_t kRunSize = size_t{1} << kRunShift;
    // The run of element i (i >= kFirst), where run k starts, its elements.
    static size_t Run(size_t i) {
        return i < 2 * kRunSize ? static_cast<size_t>(std::bit_width(i)) - 4 : (i >> kRunShift) + kDoubling - 1;
    }
    static size_t RunStart(size_t k) {
        return k <= kDoubling ? size_t{8} << k : (k - kDoubling + 1) << kRunShift;
    }
    static size_t RunSize(size_t k) { return k <= kDoubling ? size_t{8} << k : kRunSize; }
    // Entries the run table holds while runs 1 to n are made.
    static size_t RunTable(size_t n) { return std::max<size_t>(16, std::bit_ceil(n + 1)); }
    DEMELM* Slot();
    void Release();
    void Swap(DEMELMS& o) noexcept {
        std::swap(first_, o.first_);
        std::swap(runs_, o.runs_);
        std::swap(size_, o.size_);
        const uint32_t first_cap = first_cap_, runs_n = runs_n_;
        first_cap_ = o.first_cap_;
        runs_n_ = o.runs_n_;
        o.first_cap_ = first_cap;
        o.runs_n_ = runs_n;
    }

    DEMELM* first_ = nullptr;  // elements 0 to 15
    DEMELM** runs_ = nullptr;  // runs_[k] for 1 <= k <= runs_n_, RunTable(runs_n_) entries
    uint32_t size_ = 0;
    uint32_t first_cap_ : 5 = 0;
    uint32_t runs_n_ : 27 = 0;
};

struct DEMBLOCK {
    uint8_t kind = 0;
    uint8_t flags = 0;
    uint8_t mtrx = 0;
    uint16_t page = 0;
    uint16_t group = 0;
    bool deleted = false;
    bool undo_deleted = false;
    bool referee = false;  // a symbol definition, referred to by references
    uint16_t sln = 0;      // special-line number of the block (0 = none)
    DEMELMS elems;
};

// A host object the element store may be linked to; commands switch it off
// (0) while they run and back on (0xFFFF) after.
struct DEMLINK {
    uint16_t sw = 0xFFFF;
};

class DEM {
    friend class DEMBLK;

public:
    DEM() = default;

    // The linked host object (may be null; not owned).
    DEMLINK* link = nullptr;

    // ---- current attributes ---------------------------------------------
    DEMATTR& Cur() { return cur_; }
    const DEMATTR& Cur() const { return cur_; }
    GENESTR& CurStr() { return str_; }
    MEASSTR& CurMeas() { return meas_; }

    // ---- blocks -----------------------------------------------------------
    // A new block of `kind` with the current matrix, page and group; block
    // numbers start at 1. DEM_NO_BLOCK when no block can be made.
    uint16_t AppendBlk(uint8_t kind);
    void SetBlkFlag(uint16_t blk, uint8_t flag);
    void ResetBlkFlag(uint16_t blk, uint8_t flag);
    uint8_t GetBlkFlag(uint16_t blk) const;
    bool DelBlk(uint16_t blk);
    // Block count limit for tests that need AppendBlk to fail.
    void SetBlockLimit(size_t n) { block_limit_ = n; }
    // Elements one block can number (their index is 16 bits); appends past
    // it are refused. Tests lower it, or raise it to look at the memory of
    // one large block.
    void SetBlockElementLimit(size_t n) { block_element_limit_ = n; }
    // Whether the block exists, is not deleted and can number `n` more
    // elements.
    bool BlockHasRoom(uint16_t blk, size_t n = 1) const;
    size_t BlockCount() const { return blocks_.size(); }
    // nullptr for a number that names no block.
    const DEMBLOCK* Block(uint16_t blk) const;
    DEMBLOCK* Block(uint16_t blk);

    // ---- groups (the walk of a writer) -------------------------------------
    // System groups run from FirstSysGrp to LastSysGrp, extended groups from
    // FirstExtGrp for ExtGrpCount numbers.
    void SetGroupRange(uint16_t first_sys, uint16_t last_sys, uint16_t first_ext, uint16_t ext_count);
    uint16_t FirstSysGrp() const { return first_sys_; }
    uint16_t LastSysGrp() const { return last_sys_; }
    uint16_t FirstExtGrp() const { return first_ext_; }
    uint16_t ExtGrpCount() const { return ext_count_; }
    // Display switch of a group: 1 shown (the default), 0 hidden.
    uint8_t GrpDispSw(uint16_t group) const;
    void SetGrpDispSw(uint16_t group, uint8_t sw);
    // Brings a group's block list up to date (always current here).
    void RenewBlkList(uint16_t) {}

    // ---- matrices ---------------------------------------------------------
    // Adds a matrix; returns its number 1-255, or 0 when the table is full.
    uint8_t AddMtrx(const MTRX& m);
    size_t MtrxCount() const { return mtrx_.size(); }
    // The matrix of number n (identity for 0 or an unknown number).
    MTRX GetMtrx(uint8_t n) const;

    // ---- appends (each returns the element number in its block, or
    //      DEM_NO_ELEMENT when the block does not exist or is full) -------
    uint32_t Append(uint16_t blk, const LN& ln);
    uint32_t AppendArc(uint16_t blk, const ARC3& arc);
    uint32_t AppendCrcl(uint16_t blk, const CRCL& c);
    uint32_t AppendFCrcl(uint16_t blk, const CRCL& c);
    uint32_t AppendPolyline(uint16_t blk, const POLY& p);
    uint32_t AppendPolygon(uint16_t blk, const POLY& p);
    uint32_t AppendFPolygon(uint16_t blk, const POLY& p);
    uint32_t AppendPoint(uint16_t blk, const PT& p);
    // An arrow from p1 to p2 with the flags of its two ends.
    uint32_t AppendArrow(uint16_t blk, const LN& ln, uint8_t flag_start, uint8_t flag_end);
    // A rectangle (code 12, or 140 filled) by two corners: base edge along
    // y1, height y2 - y1.
    uint32_t AppendRect(uint16_t blk, const RECTX& r, bool filled = false);
    // A spline by its control points.
    uint32_t AppendSpline(uint16_t blk, const std::vector<PT>& ctrl, bool closed);
    // Text with the current text defaults.
    uint32_t AppendStr(uint16_t blk, const PT& base, const std::string& text);
    uint32_t AppendVStr(uint16_t blk, const PT& base, const std::string& text);
    // Symbol reference (code = symbol number + 255) or plot mark (code = mark - 1).
    uint32_t Append(uint16_t blk, uint16_t code, const PT& p, double size, double angle);
    uint32_t Append(uint16_t blk, const GDBIMAGE& image);
    // A contour line: its points, directions, closed flag, height (in size).
    uint32_t Append(uint16_t blk, const CONTLINE& line);
    uint32_t AppendData(uint16_t blk, const std::vector<uint8_t>& data);
    uint32_t Append(uint16_t blk, const TRoute& route);
    bool DelElm(uint16_t blk, uint32_t elm);
    // By the element's store-wide number (DEMELMNO).
    bool DelElm(uint32_t element) { return DelElm(DEMELM_BLOCK(element), DEMELM_INDEX(element)); }
    const DEMELM* Elm(uint32_t element) const;
    DEMELM* Elm(uint32_t element);

    // Symbol definitions: the definition block a referenced block number
    // (a symbol's 255 + number, or a plot mark's block) stands for;
    // DEM_NO_BLOCK when none is registered.
    void SetReferee(uint16_t ref, uint16_t def);
    uint16_t GetReferee(uint16_t ref) const;
    // A new definition block (kind 152, marked as a definition) for the
    // referenced block number `ref`; DEM_NO_BLOCK when no block can be made.
    uint16_t AppendDefBlk(uint16_t ref);

    // The folder where image elements' files live (a Windows path).
    std::string& ImageDir() { return image_dir_; }

    // Group ranges as the command plug-ins ask for them: first id and count.
    uint16_t GetFirstSysGrpId() const { return first_sys_; }
    uint16_t GetSysGrpNum() const { return static_cast<uint16_t>(last_sys_ - first_sys_ + 1); }
    uint16_t GetFirstExGrpId() const { return first_ext_; }
    uint16_t GetExGrpNum() const { return ext_count_; }

    // Total live elements.
    size_t ElementCount() const;
    // Elements appended since the store was made, and the memory they took:
    // the slots their blocks took as they grew (used or not) and what each
    // holds (points, text, data). Deleting changes neither; a reader bounds a
    // whole read by how far they grew.
    uint64_t AppendedCount() const { return appended_; }
    uint64_t AppendedBytes() const { return appended_bytes_; }

    // Pie arc: an arc element with the pie code.
    uint32_t AppendPieArc(uint16_t blk, const ARC3& arc) {
        const uint32_t n = AppendArc(blk, arc);
        if (n != DEM_NO_ELEMENT) Block(blk)->elems[n].code = ELM_PIE;
        return n;
    }

    // ---- undo recording (kept as plain values: the switch and the steps closed)
    void UndoSwitch(int on) { undo_on_ = on != 0; }
    bool UndoOn() const { return undo_on_; }
    void UndoStep() { ++undo_steps_; }
    size_t UndoSteps() const { return undo_steps_; }

private:
    uint32_t Push(uint16_t blk, DEMELM&& e);

    DEMATTR cur_;
    GENESTR str_;
    MEASSTR meas_;
    std::vector<DEMBLOCK> blocks_;
    std::vector<MTRX> mtrx_;
    size_t block_limit_ = 0xFFFE;
    size_t block_element_limit_ = 0xFFFF;
    std::string image_dir_;
    bool undo_on_ = true;
    size_t undo_steps_ = 0;
    uint64_t appended_ = 0;
    uint64_t appended_bytes_ = 0;
    uint16_t first_sys_ = 0, last_sys_ = 255, first_ext_ = 1000, ext_count_ = 0;
    std::vector<uint16_t> hidden_groups_;
    std::vector<std::pair<uint16_t, uint16_t>> referees_;
};

// A rectangle element by its base edge and height (to the left of p1 -> p2).
struct RECTANG {
    PT p1, p2;
    double h = 0.0;
};

// The four corners of a rectangle element (code 12 or 140) in order: the base
// edge's ends, then the opposite edge from the end back; false when the
// element has no base edge.
bool RectangCorners(const DEMELM& e, PT out[4]);

// Cursor over the elements of one block. Read-only on a const store; on a
// writable one it can also append a rectangle and switch highlights.
class DEMBLK {
public:
    DEMBLK(const DEM& dem, uint16_t blk) : dem_(dem), blk_(blk) {}
    DEMBLK(DEM& dem, uint16_t blk) : dem_(dem), rw_(&dem), blk_(blk) {}
    // The block of a store-wide element number, with the cursor on it.
    static DEMBLK OfElm(DEM& dem, uint32_t element);
    size_t Count() const;
    const DEMELM* GetElm(size_t i) const;
    uint16_t BlockNo() const { return blk_; }

    // The walk: Top puts the cursor before the first element, GetElm moves to
    // the next live one (0 at the end); ElmNo is the current element's
    // store-wide number (DEM_NO_ELEMENT when there is none).
    void Top() { pos_ = -1; }
    int GetElm();
    uint32_t ElmNo() const;
    // Appends a rectangle element and leaves the cursor on it; 0 on failure.
    int AppendRectang(const RECTANG& r);
    void ElmChooseSw(int on);
    // The current element as an image record; nonzero when it is one.
    int Get(GDBIMAGE* out) const;

private:
    const DEMELM* Current() const;
    const DEM& dem_;
    DEM* rw_ = nullptr;
    uint16_t blk_;
    long pos_ = -1;
};

// Cursor over the live blocks of one group, in block order.
class DEMGRP {
public:
    DEMGRP(const DEM& dem, uint16_t group);
    size_t Count() const { return blocks_.size(); }
    uint16_t Block(size_t i) const { return blocks_[i]; }

private:
    std::vector<uint16_t> blocks_;
};
