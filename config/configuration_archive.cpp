// The body of the configuration file: the fields of the configuration's table (the options, the
// four lists and the team scores) in its order, which is that of the newest file version; every
// older version is read as well, each holding the fields whose first version it has reached.
// Byte layout: docs/config-file.md.
#include <limits>
#include <string>
#include <utility>

#include "config/configuration.h"
#include "config/record_archive.h"
#include "platform/archive.h"

namespace {
using Lock = std::lock_guard<std::recursive_mutex>;

std::int32_t StoredCount(std::size_t size) {
    if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw CArchiveException("list too long to store");
    return static_cast<std::int32_t>(size);
}

// Reads count records, each into a fresh default record. A count the remaining bytes cannot
// hold is refused before anything is read; a negative count means none.
template <typename Record, typename ReadOne>
void ReadRecords(CArchive& ar, std::vector<Record>& list, std::int32_t count, StoredRecord kind,
                 const char* what, ReadOne readOne) {
    list.clear();
    if (count <= 0) return;
    if (static_cast<std::size_t>(count) > ar.Remaining() / MinStoredRecordSize(kind))
        throw CArchiveException(std::string("count of ") + what + " (" + std::to_string(count) +
                                ") larger than the data");
    // The count is bounded by the bytes left (above), so reserving it is safe.
    list.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        Record record;
        readOne(record);
        list.push_back(std::move(record));
    }
}

// The same for port records, each on the heap; the records the list held go to `removed`.
template <typename Record, typename ReadOne>
void ReadPortRecords(CArchive& ar, std::vector<std::unique_ptr<Record>>& list,
                     std::vector<std::unique_ptr<Record>>& removed, std::int32_t count,
                     StoredRecord kind, const char* what, ReadOne readOne) {
    for (auto& record : list) removed.push_back(std::move(record));
    list.clear();
    if (count <= 0) return;
    if (static_cast<std::size_t>(count) > ar.Remaining() / MinStoredRecordSize(kind))
        throw CArchiveException(std::string("count of ") + what + " (" + std::to_string(count) +
                                ") larger than the data");
    list.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        auto record = std::make_unique<Record>();
        readOne(*record);
        list.push_back(std::move(record));
    }
}
}  // namespace

void CZelTenConfiguration::Serialize(CArchive& ar) {
    RemovedPorts removed;  // the records a load replaces, destroyed after the lock is released
    Lock lock(m_csLock);
    if (ar.IsStoring()) {
        StoreBody(ar);
        return;
    }
    try {
        LoadBody(ar, removed);
    } catch (...) {
        RestoreDsplyPositionCount();
        throw;
    }
    RestoreDsplyPositionCount();
}

void CZelTenConfiguration::StoreBody(CArchive& ar) {
    ar.WriteUInt(kFileVersion);
    ForEachField<Stored>([&](const auto& f) {
        using T = FieldTypeOf<decltype(f)>;
        auto& value = f.Of(StoredFields());
        if constexpr (std::is_same_v<T, std::vector<CZelTenDsplyPosition>>) {
            // No count in front: the number of display positions is. As many records as it
            // says, so that the file always reads back: a list shorter than the count is
            // filled up with cleared records.
            for (int i = 0; i < m_nNumDsplyPositions; ++i) {
                if (static_cast<std::size_t>(i) < value.size()) {
                    value[static_cast<std::size_t>(i)].Serialize(ar);
                } else {
                    CZelTenDsplyPosition cleared;
                    cleared.Serialize(ar);
                }
            }
        } else if constexpr (kIsRecordList<T>) {
            ar.WriteInt(StoredCount(value.size()));
            for (auto& record : value) {
                if constexpr (std::is_same_v<T, std::vector<CZelTenPlayer>>)
                    record.Serialize(ar);
                else
                    record->Serialize(ar);
            }
        } else {
            StoreFieldValue(ar, value);
        }
    });
}

void CZelTenConfiguration::LoadBody(CArchive& ar, RemovedPorts& removed) {
    const std::uint32_t version = ar.ReadUInt();
    // A file of another version is left alone; LoadFromFile keeps it aside.
    if (version < 1 || version > kFileVersion) return;

    ForEachField<Stored>([&](const auto& f) {
        using T = FieldTypeOf<decltype(f)>;
        if (version < f.nSince) return;
        auto& value = f.Of(StoredFields());
        if constexpr (std::is_same_v<T, std::vector<std::unique_ptr<CZelTenPortInput>>>) {
            ReadPortRecords(ar, value, removed.inputs, ar.ReadInt(), StoredRecord::kInput, "inputs",
                            [&](CZelTenPortInput& r) { r.Serialize(ar); });
        } else if constexpr (std::is_same_v<T, std::vector<std::unique_ptr<CZelTenPortOutput>>>) {
            // Version 2 stored the outputs' port settings only.
            if (version == 2)
                ReadPortRecords(ar, value, removed.outputs, ar.ReadInt(),
                                StoredRecord::kOutputShort, "outputs",
                                [&](CZelTenPortOutput& r) { r.SerializeShort(ar); });
            else
                ReadPortRecords(ar, value, removed.outputs, ar.ReadInt(), StoredRecord::kOutput,
                                "outputs", [&](CZelTenPortOutput& r) { r.Serialize(ar); });
        } else if constexpr (std::is_same_v<T, std::vector<CZelTenPlayer>>) {
            ReadRecords(ar, value, ar.ReadInt(), StoredRecord::kPlayer, "players",
                        [&](CZelTenPlayer& r) { r.Serialize(ar); });
        } else if constexpr (std::is_same_v<T, std::vector<CZelTenDsplyPosition>>) {
            if (version == 1) ar.ReadInt();  // an early field, no longer used
            ReadRecords(ar, value, m_nNumDsplyPositions, StoredRecord::kDsplyPosition,
                        "display positions", [&](CZelTenDsplyPosition& r) { r.Serialize(ar); });
        } else {
            static_assert(!kIsRecordList<T>, "a record list needs its file form here");
            LoadFieldValue(ar, value);
        }
    });
    // Team scores came with version 3 but were not stored yet.
    if (version == 3) {
        m_nHomeTeamScore = 0;
        m_nVisitorTeamScore = 0;
    }
}

void CZelTenConfiguration::RestoreDsplyPositionCount() {
    // Every user of the list trusts the count. After a damaged file the count may say more than
    // was read: a count the General Options could have set is filled up with cleared display
    // positions (the venue keeps its courts); a larger one cannot be trusted and is reduced to
    // the records read. A negative count means none.
    if (m_nNumDsplyPositions < 0) m_nNumDsplyPositions = 0;
    const std::size_t count = static_cast<std::size_t>(m_nNumDsplyPositions);
    if (m_arrDsplyPositions.size() > count) m_arrDsplyPositions.resize(count);
    if (m_arrDsplyPositions.size() < count) {
        if (m_nNumDsplyPositions <= kMaxDsplyPositions)
            m_arrDsplyPositions.resize(count);
        else
            m_nNumDsplyPositions = static_cast<int>(m_arrDsplyPositions.size());
    }
}
