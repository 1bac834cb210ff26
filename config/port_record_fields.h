#pragma once
// What the change service and the port supervisor compare and carry over of port records, read
// from the records' field declarations (CZelTenPortInputFields, CZelTenPortOutputFields and the
// port settings): a field added there is compared and carried over with nothing more to write.
#include "config/port_input.h"
#include "config/port_output.h"

// The same record to a change: the same port settings and every persistent field but the live
// state (kFieldLiveState: an input's controller map follows the courts).
template <typename Record>
bool SamePortRecord(const Record& a, const Record& b) {
    if (!(a.GetSettings() == b.GetSettings())) return false;
    return ForEachFieldWhile<typename Record::Stored>([&](const auto& d) {
        return d.Has(kFieldLiveState) || d.Of(a.StoredFields()) == d.Of(b.StoredFields());
    });
}

// A record that may stay open through a change: what its running half was opened with
// (kFieldReopens: the port settings, the type, an output's message-centre sizes) is the same.
template <typename Record>
bool SameRunningSetup(const Record& a, const Record& b) {
    if (!(a.GetSettings() == b.GetSettings())) return false;
    return ForEachFieldWhile<typename Record::Stored>([&](const auto& d) {
        return !d.Has(kFieldReopens) || d.Of(a.StoredFields()) == d.Of(b.StoredFields());
    });
}

// What a record that stays open takes over from the new record in place: every field that
// neither reopens it nor is its own live state (an input's controller range). The caller holds
// the configuration's lock.
template <typename Record>
void TakeOverInPlace(Record& running, const Record& record) {
    ForEachField<typename Record::Stored>([&](const auto& d) {
        if (!d.Has(kFieldReopens) && !d.Has(kFieldLiveState))
            d.Of(running.StoredFields()) = d.Of(record.StoredFields());
    });
}
