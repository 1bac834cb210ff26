#pragma once
// One player of the player list; display positions refer to players by number.
#include <string>

#include "platform/win_types.h"

class CArchive;

class CZelTenPlayer {
  public:
    CZelTenPlayer() = default;
    CZelTenPlayer(int nNumber, std::string strName)
        : m_nNumber(nNumber), m_strName(std::move(strName)) {}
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

    // Stored form: version word 1, number, name.
    virtual void Serialize(CArchive& ar);

    bool operator==(const CZelTenPlayer&) const = default;

  private:
    int m_nNumber = 0;
    std::string m_strName;
};
