#pragma once
// How a stored record declares its fields, once. The stored part of a record is a plain struct
// (an aggregate) whose members carry their defaults, and whose static constexpr Fields() lists
// every member once more with what the rest of the program needs to know of it: its key in the
// JSON form, the history and a change ("homeGame"), its words for the operator ("home game
// score"), the first version of the record's file form that holds it, the range the check holds
// it to, and what kind of value it is (a mark, run state, ...). Copying and defaults come from the
// struct itself (the compiler copies every member; a default-made struct holds the defaults), and
// the file form, the JSON form, the check, the change service and the history walk the table. A
// new field is one member of the struct and its entry beside it; DeclaresEveryMember refuses to
// compile a struct with a member the table does not list. How to add a field:
// docs/config-file.md, "Declaring a stored field".
//
// The table is walked at compile time (a fold over a tuple of constant descriptors), so what it
// does is the code that would be written field by field: no allocation, no indirect call.
//
// Ownership: a table is a constant of its struct, shared by every thread; its descriptors name
// members and hold no state. The stored struct is part of its record and follows the record's
// rules (a live configuration's fields only under its lock).
#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/archive.h"

// The values the program's own dialogs keep a field in; the check warns of any other (a file
// may hold it, and the program runs with it).
struct CFieldLimit {
    enum class EKind : std::uint8_t {
        kNone,
        kRange,   // nLo..nHi
        kTable,   // 0..nHi-1, the values of a table named pszWhat, listed as pszValues
        kLength,  // a text of at most nHi characters
    };
    EKind eKind = EKind::kNone;
    int nLo = 0;
    int nHi = 0;
    const char* pszWhat = "";
    const char* pszValues = "";
    // What the program makes of another value: "; the input reads no frame".
    const char* pszAfter = "";
};

constexpr CFieldLimit LimitRange(int nLo, int nHi, const char* pszAfter = "") {
    return {CFieldLimit::EKind::kRange, nLo, nHi, "", "", pszAfter};
}
constexpr CFieldLimit LimitTable(int nCount, const char* pszWhat, const char* pszValues,
                                 const char* pszAfter = "") {
    return {CFieldLimit::EKind::kTable, 0, nCount, pszWhat, pszValues, pszAfter};
}
constexpr CFieldLimit LimitLength(int nMost, const char* pszAfter) {
    return {CFieldLimit::EKind::kLength, 0, nMost, "", "", pszAfter};
}

// What kind of value a field holds, for the users that treat some fields apart.
enum EFieldFlag : unsigned {
    // A mark (BOOL): the program sets 0 or 1, a file's value is kept as stored; the JSON form
    // also takes true and false, the history gives 0 or 1.
    kFieldMark = 1u << 0,
    // What a court's controller selected, its page and the flashing: fresh at every start, no
    // part of the history and never put back by an undo.
    kFieldRunState = 1u << 1,
    // Kept by the running record itself (an input's controller map follows the courts): not
    // compared when a change takes port lists over.
    kFieldLiveState = 1u << 2,
    // A running port opens again when it changes (what its running half was opened with).
    kFieldReopens = 1u << 3,
    // The match state of the configuration (the team scores): changed by the courts and the
    // window, never taken over from a dialog's working copy.
    kFieldMatchState = 1u << 4,
    // The count of the record list that follows it (the number of display positions).
    kFieldCount = 1u << 5,
    // Port settings that count on a serial device only (the line's speed and framing).
    kFieldLineSetting = 1u << 6,
};

// One field of the stored struct S, of type T.
template <typename S, typename T>
struct CStoredField {
    using Stored = S;
    using Type = T;

    const char* pszName = "";   // key in the JSON form, the history and a change
    const char* pszWords = "";  // for the operator
    T S::*pMember = nullptr;
    std::uint32_t nSince = 1;  // the first version of the record's file form that holds it
    unsigned nFlags = 0;
    CFieldLimit limit;
    // A number list whose first entries are fields of their own (a court's players and set
    // scores, "homeSetScores[2]"): how many.
    int nEntries = 0;
    // Names of the values 0.. in the JSON form ("none", "even", ...); other values stay numbers.
    const char* const* ppValueNames = nullptr;
    int nValueNames = 0;

    constexpr CStoredField Since(std::uint32_t v) const {
        CStoredField f = *this;
        f.nSince = v;
        return f;
    }
    constexpr CStoredField Flags(unsigned v) const {
        CStoredField f = *this;
        f.nFlags |= v;
        return f;
    }
    constexpr CStoredField Limit(CFieldLimit v) const {
        CStoredField f = *this;
        f.limit = v;
        return f;
    }
    constexpr CStoredField Entries(int v) const {
        CStoredField f = *this;
        f.nEntries = v;
        return f;
    }
    template <std::size_t N>
    constexpr CStoredField ValueNames(const char* const (&names)[N]) const {
        CStoredField f = *this;
        f.ppValueNames = names;
        f.nValueNames = static_cast<int>(N);
        return f;
    }
    constexpr bool Has(unsigned flag) const { return (nFlags & flag) != 0; }

    const T& Of(const S& s) const { return s.*pMember; }
    T& Of(S& s) const { return s.*pMember; }
};

template <typename S, typename T>
constexpr CStoredField<S, T> StoredField(const char* pszName, const char* pszWords, T S::*pMember) {
    CStoredField<S, T> f;
    f.pszName = pszName;
    f.pszWords = pszWords;
    f.pMember = pMember;
    return f;
}

// The type of a field from its descriptor, in a walk: FieldTypeOf<decltype(f)>.
template <typename F>
using FieldTypeOf = typename std::decay_t<F>::Type;

// The table of S, as one constant.
template <typename S>
inline constexpr auto kStoredFields = S::Fields();

template <typename S>
inline constexpr std::size_t kNumStoredFields = std::tuple_size_v<decltype(S::Fields())>;

// Calls fn(field) for every field of S, in the order of the table.
template <typename S, typename Fn>
constexpr void ForEachField(Fn&& fn) {
    std::apply([&](const auto&... field) { (fn(field), ...); }, kStoredFields<S>);
}

// The same while fn returns true.
template <typename S, typename Fn>
constexpr bool ForEachFieldWhile(Fn&& fn) {
    return std::apply([&](const auto&... field) { return (fn(field) && ...); }, kStoredFields<S>);
}

// The newest version of S's file form: the first one that holds its newest field.
template <typename S>
constexpr std::uint32_t NewestFieldVersion() {
    std::uint32_t newest = 1;
    ForEachField<S>([&](const auto& f) { newest = f.nSince > newest ? f.nSince : newest; });
    return newest;
}

namespace stored_fields_detail {
// Stands for a value of any type in an aggregate initialisation that is never evaluated.
struct AnyValue {
    template <typename T>
    constexpr operator T() const;  // NOLINT: only named in unevaluated operands
};
template <typename S, std::size_t... I>
constexpr bool TakesValues(std::index_sequence<I...>) {
    return requires { S{((void)I, AnyValue{})...}; };
}
template <typename S, std::size_t N = 0>
constexpr std::size_t MemberCount() {
    if constexpr (TakesValues<S>(std::make_index_sequence<N + 1>{}))
        return MemberCount<S, N + 1>();
    else
        return N;
}
}  // namespace stored_fields_detail

namespace stored_fields_detail {
constexpr bool SameText(const char* a, const char* b) {
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}
// No two entries name the same member or the same key.
template <typename S>
constexpr bool EntriesDistinct() {
    bool distinct = true;
    ForEachField<S>([&](const auto& a) {
        ForEachField<S>([&](const auto& b) {
            if (static_cast<const void*>(&a) == static_cast<const void*>(&b)) return;
            if (SameText(a.pszName, b.pszName)) distinct = false;
            if constexpr (std::is_same_v<decltype(a), decltype(b)>)
                if (a.pMember == b.pMember) distinct = false;
        });
    });
    return distinct;
}
}  // namespace stored_fields_detail

// True when the table of the aggregate S names each of its members once, under a key of its
// own. Checked with static_assert beside each table, so that a member added without its entry
// (which nothing would store, show or check) does not compile.
template <typename S>
constexpr bool DeclaresEveryMember() {
    static_assert(std::is_aggregate_v<S>, "the stored part of a record is a plain struct");
    return stored_fields_detail::MemberCount<S>() == kNumStoredFields<S> &&
           stored_fields_detail::EntriesDistinct<S>();
}

// --- The file form of the plain field types ---------------------------------------------------
// An int (a mark too) is 4 bytes, a text its length and characters, a number list its count and
// values (platform/archive.h). Records whose fields are all of these store and load through the
// table; the configuration's record lists have their own form.

inline void StoreFieldValue(CArchive& ar, int v) { ar.WriteInt(v); }
inline void StoreFieldValue(CArchive& ar, const std::string& v) { ar.WriteString(v); }
inline void StoreFieldValue(CArchive& ar, const std::vector<std::int32_t>& v) {
    ar.WriteIntList(v);
}
inline void LoadFieldValue(CArchive& ar, int& v) { v = ar.ReadInt(); }
inline void LoadFieldValue(CArchive& ar, std::string& v) { v = ar.ReadString(); }
inline void LoadFieldValue(CArchive& ar, std::vector<std::int32_t>& v) { v = ar.ReadIntList(); }

// Every field, in the order of the table (the newest version of the form).
template <typename S>
void StoreFields(CArchive& ar, const S& s) {
    ForEachField<S>([&](const auto& f) { StoreFieldValue(ar, f.Of(s)); });
}

// The fields that version holds, in the order of the table: a version holds every field whose
// first version it has reached (so version 2 of a display position lacks the selected item that
// version 3 put in front of the flash fields of version 2); a field it lacks keeps what s held.
template <typename S>
void LoadFields(CArchive& ar, S& s, std::uint32_t version) {
    ForEachField<S>([&](const auto& f) {
        if (version >= f.nSince) LoadFieldValue(ar, f.Of(s));
    });
}
