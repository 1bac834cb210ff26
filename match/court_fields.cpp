/*
 * Reads and writes the fields of a display position by number or by name. MakeCourtFields flattens
 * the declared field table into one array, expanding each number list into its entries; Field
 * builds that array on first use, and the lookups, getter and setter all go through it. Values
 * stay in the display position, reached through member pointers.
 */
#include "match/court_fields.h"

#include <array>

namespace {
using Stored = CZelTenDsplyPositionFields;

// One court field: a scalar of the record, or one entry of a number list.
struct CourtField {
    std::string name;
    std::string words;
    unsigned nFlags = 0;
    // Exactly one of pInt and pList is set, and the getter and setter test pInt to choose; nEntry
    // and nNeutral count only with pList.
    int Stored::*pInt = nullptr;
    std::vector<std::int32_t> Stored::*pList = nullptr;
    std::size_t nEntry = 0;
    int nNeutral = 0;  // what a missing entry reads as: its default
};

// Must fill the array in the order in which IndexOf counts, because an ECourtField value is used
// as the index: controller is 0, enabled 1, the home players 2 and 3, the visitor players 4 and 5.
std::array<CourtField, kNumCourtFields> MakeCourtFields() {
    std::array<CourtField, kNumCourtFields> fields;
    const Stored defaults;
    std::size_t i = 0;
    ForEachField<Stored>([&](const auto& f) {
        if constexpr (std::is_same_v<typename std::decay_t<decltype(f)>::Type, int>) {
            fields[i++] = {f.pszName, f.pszWords, f.nFlags, f.pMember, nullptr, 0, 0};
        } else {
            for (int e = 0; e < f.nEntries; ++e) {
                const std::size_t entry = static_cast<std::size_t>(e);
                // Keys count from 0 and words from 1: entry 2 of visitorSetScores becomes
                // "visitorSetScores[2]" and "visitor set 3".
                fields[i++] = {std::string(f.pszName) + "[" + std::to_string(e) + "]",
                               std::string(f.pszWords) + " " + std::to_string(e + 1),
                               f.nFlags,
                               nullptr,
                               f.pMember,
                               entry,
                               entry < f.Of(defaults).size() ? f.Of(defaults)[entry] : 0};
            }
        }
    });
    return fields;
}

const CourtField& Field(ECourtField field) {
    static const std::array<CourtField, kNumCourtFields> fields = MakeCourtFields();
    // There is no range check here: callers must pass a value from 0 to kNumCourtFields - 1.
    return fields[static_cast<std::size_t>(field)];
}

bool IsPlayerField(ECourtField f) {
    return f == ECourtField::kHomePlayer1 || f == ECourtField::kHomePlayer2 ||
           f == ECourtField::kVisitorPlayer1 || f == ECourtField::kVisitorPlayer2;
}
}  // namespace

// The pointer stays valid after the call because the table is static and const.
const char* CourtFieldName(ECourtField field) { return Field(field).name.c_str(); }

bool CourtFieldByName(std::string_view name, ECourtField* pField) {
    for (int i = 0; i < kNumCourtFields; ++i)
        if (name == Field(static_cast<ECourtField>(i)).name) {
            *pField = static_cast<ECourtField>(i);
            return true;
        }
    // *pField is left untouched when no name matches.
    return false;
}

std::string DescribeCourtField(ECourtField field) { return Field(field).words; }

unsigned CourtFieldFlags(ECourtField field) { return Field(field).nFlags; }

int GetCourtField(const CZelTenDsplyPosition& dp, ECourtField field) {
    const CourtField& f = Field(field);
    const Stored& s = dp.StoredFields();
    if (f.pInt) return s.*f.pInt;
    const std::vector<std::int32_t>& list = s.*f.pList;
    return f.nEntry < list.size() ? list[f.nEntry] : f.nNeutral;
}

void SetCourtField(CZelTenDsplyPosition& dp, ECourtField field, int v) {
    const CourtField& f = Field(field);
    Stored& s = dp.StoredFields();
    if (f.pInt) {
        s.*f.pInt = v;
        return;
    }
    std::vector<std::int32_t>& list = s.*f.pList;
    if (f.nEntry < list.size()) list[f.nEntry] = v;
}

bool SameCourtValue(ECourtField field, int a, int b) {
    if (a == b) return true;
    // The player test matters: for a set score, 0 is a set that has begun and -1 a blank one, so
    // those remain different.
    return IsPlayerField(field) && (a == 0 || a == -1) && (b == 0 || b == -1);
}
