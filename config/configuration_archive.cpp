// The body of the configuration file: the options, the four lists and the team scores, in the
// order of file version 6; versions 1 to 5 are read as well. Byte layout: docs/config-file.md.
#include <limits>
#include <string>
#include <utility>

#include "config/configuration.h"
#include "config/record_archive.h"
#include "platform/archive.h"

namespace {
using Lock = std::lock_guard<std::recursive_mutex>;

constexpr std::uint32_t kFileVersion = 6;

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
    ar.WriteInt(m_nNumDsplyPositions);
    ar.WriteInt(m_nMaxSetScore);
    ar.WriteString(m_strHomeTeamName);
    ar.WriteString(m_strVisitorTeamName);
    ar.WriteString(m_strHomeIndicator);
    ar.WriteString(m_strVisitorIndicator);
    ar.WriteInt(StoredCount(m_arrInputs.size()));
    for (auto& input : m_arrInputs) input->Serialize(ar);
    ar.WriteInt(StoredCount(m_arrOutputs.size()));
    for (auto& output : m_arrOutputs) output->Serialize(ar);
    ar.WriteInt(StoredCount(m_arrPlayers.size()));
    for (CZelTenPlayer& player : m_arrPlayers) player.Serialize(ar);
    // As many records as the count says, so that the file always reads back: a list shorter
    // than the count is filled up with cleared records.
    for (int i = 0; i < m_nNumDsplyPositions; ++i) {
        if (static_cast<std::size_t>(i) < m_arrDsplyPositions.size()) {
            m_arrDsplyPositions[i].Serialize(ar);
        } else {
            CZelTenDsplyPosition cleared;
            cleared.Serialize(ar);
        }
    }
    ar.WriteInt(m_nControllerType);
    ar.WriteInt(m_nHomeTeamScore);
    ar.WriteInt(m_nVisitorTeamScore);
    ar.WriteInt(m_nScoringSystem);
}

void CZelTenConfiguration::LoadBody(CArchive& ar, RemovedPorts& removed) {
    const std::uint32_t version = ar.ReadUInt();
    // A file of another version is left alone; LoadFromFile keeps it aside.
    if (version < 1 || version > kFileVersion) return;

    m_nNumDsplyPositions = ar.ReadInt();
    m_nMaxSetScore = ar.ReadInt();
    m_strHomeTeamName = ar.ReadString();
    m_strVisitorTeamName = ar.ReadString();
    m_strHomeIndicator = ar.ReadString();
    m_strVisitorIndicator = ar.ReadString();

    if (version >= 2) {
        ReadPortRecords(ar, m_arrInputs, removed.inputs, ar.ReadInt(), StoredRecord::kInput,
                        "inputs", [&](CZelTenPortInput& r) { r.Serialize(ar); });
        // Version 2 stored the outputs' port settings only.
        if (version == 2)
            ReadPortRecords(ar, m_arrOutputs, removed.outputs, ar.ReadInt(),
                            StoredRecord::kOutputShort, "outputs",
                            [&](CZelTenPortOutput& r) { r.SerializeShort(ar); });
        else
            ReadPortRecords(ar, m_arrOutputs, removed.outputs, ar.ReadInt(), StoredRecord::kOutput,
                            "outputs", [&](CZelTenPortOutput& r) { r.Serialize(ar); });
    }
    ReadRecords(ar, m_arrPlayers, ar.ReadInt(), StoredRecord::kPlayer, "players",
                [&](CZelTenPlayer& r) { r.Serialize(ar); });
    if (version == 1) ar.ReadInt();  // an early field, no longer used
    ReadRecords(ar, m_arrDsplyPositions, m_nNumDsplyPositions, StoredRecord::kDsplyPosition,
                "display positions", [&](CZelTenDsplyPosition& r) { r.Serialize(ar); });

    switch (version) {
        case 3:  // team scores came with version 3 but were not stored yet
            m_nHomeTeamScore = 0;
            m_nVisitorTeamScore = 0;
            break;
        case 4:
            m_nHomeTeamScore = ar.ReadInt();
            m_nVisitorTeamScore = ar.ReadInt();
            break;
        case 5:
            m_nControllerType = ar.ReadInt();
            m_nHomeTeamScore = ar.ReadInt();
            m_nVisitorTeamScore = ar.ReadInt();
            break;
        case 6:
            m_nControllerType = ar.ReadInt();
            m_nHomeTeamScore = ar.ReadInt();
            m_nVisitorTeamScore = ar.ReadInt();
            m_nScoringSystem = ar.ReadInt();
            break;
        default:
            break;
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
