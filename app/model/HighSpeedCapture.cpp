/*
 * Compares and copies capture devices by their device part, two settings and captured signal. The
 * last captured values take no part in either.
 */
#include "app/model/HighSpeedCapture.h"

namespace qvx_drive {

bool HighSpeedCapture::Equals(const Device& other) const
{
    const auto* capture = dynamic_cast<const HighSpeedCapture*>(&other);
    if (!capture || !Device::Equals(other))
        return false;
    if (m_captureSetting != capture->m_captureSetting || m_captureOption != capture->m_captureOption)
        return false;
    // The same entry, or none on both sides, is settled here; past this point a single null means
    // unequal, and two different entries are compared by content.
    if (m_capturedSignal == capture->m_capturedSignal)
        return true;
    return m_capturedSignal && capture->m_capturedSignal && m_capturedSignal->Equals(*capture->m_capturedSignal);
}

void HighSpeedCapture::AssignFrom(const Device& other)
{
    const auto* capture = dynamic_cast<const HighSpeedCapture*>(&other);
    if (capture && Device::Equals(other))
        CopyFrom(*capture);
}

void HighSpeedCapture::CopyFrom(const HighSpeedCapture& other)
{
    if (this == &other)
        return;
    Device::AssignFrom(other);
    m_captureSetting = other.m_captureSetting;
    m_capturedSignal = other.m_capturedSignal;
    m_captureOption = other.m_captureOption;
}

}  // namespace qvx_drive
