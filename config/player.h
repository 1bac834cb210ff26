#pragma once
// One player of the player list; display positions refer to players by number.
#include <string>
#include <tuple>

#include "platform/stored_fields.h"
#include "platform/win_types.h"

class CArchive;

// The stored fields of a player, declared once (platform/stored_fields.h).
struct CZelTenPlayerFields {
    int m_nNumber = 0;
    std::string m_strName;

    static constexpr auto Fields() {
        using F = CZelTenPlayerFields;
        return std::tuple{StoredField("number", "player number", &F::m_nNumber),
                          StoredField("name", "name", &F::m_strName)};
    }
    bool operator==(const CZelTenPlayerFields&) const = default;
};
static_assert(DeclaresEveryMember<CZelTenPlayerFields>());

class CZelTenPlayer : private CZelTenPlayerFields {
  public:
    using Stored = CZelTenPlayerFields;
    static constexpr std::uint32_t kVersion = NewestFieldVersion<Stored>();

    CZelTenPlayer() = default;
    CZelTenPlayer(int nNumber, std::string strName) {
        m_nNumber = nNumber;
        m_strName = std::move(strName);
    }
    virtual ~CZelTenPlayer() = default;
    CZelTenPlayer(const CZelTenPlayer&) = default;
    CZelTenPlayer& operator=(const CZelTenPlayer&) = default;

    int GetNumber() const { return m_nNumber; }
    BOOL SetNumber(const int& v) {
        m_nNumber = v;
        return TRUE;
    }
    std::string GetName() const { return m_strName; }
    BOOL SetName(const std::string& v) {
        m_strName = v;
        return TRUE;
    }

    // For the users that walk the table (file, JSON form, check).
    const Stored& StoredFields() const { return *this; }
    Stored& StoredFields() { return *this; }

    // Stored form: version word kVersion, then the fields of the table.
    virtual void Serialize(CArchive& ar);

    bool operator==(const CZelTenPlayer&) const = default;
};
