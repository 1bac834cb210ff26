// The record half of an output: fields and copying.
#include "config/port_output.h"

#include "config/flash_picture_slot.h"

CZelTenPortOutput::CZelTenPortOutput() : m_pFlashSlot(std::make_shared<CFlashPictureSlot>()) {}

CZelTenPortOutput::CZelTenPortOutput(const CZelTenPortOutput& other) : CZelTenPortOutput() {
    *this = other;
}

CZelTenPortOutput& CZelTenPortOutput::operator=(const CZelTenPortOutput& other) {
    if (this == &other) return *this;
    CQxCommPort::operator=(other);
    StoredFields() = other.StoredFields();
    return *this;
}
