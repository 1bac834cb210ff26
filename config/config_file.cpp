// ZelTenCfg.dat as bytes and on disk: decoding and encoding a whole file, and loading it with a
// damaged or unreadable file kept aside. Saving is the saver's (config_saver.h).
#include "config/config_file.h"

#include <atomic>

#include "config/configuration.h"
#include "config/safe_file.h"
#include "platform/archive.h"

ConfigDecodeResult DecodeConfigurationFile(std::span<const std::uint8_t> bytes,
                                           CZelTenConfiguration& config) {
    ConfigDecodeResult result;
    if (bytes.size() < 4) {
        result.status = ConfigDecodeStatus::kDamaged;
        result.strDetail = "the file ends before its version word";
        return result;
    }
    result.nVersion = static_cast<std::uint32_t>(bytes[0]) | (bytes[1] << 8) | (bytes[2] << 16) |
                      (static_cast<std::uint32_t>(bytes[3]) << 24);
    if (result.nVersion < 1 || result.nVersion > 6) {
        result.status = ConfigDecodeStatus::kUnknownVersion;
        result.strDetail = "unknown file version " + std::to_string(result.nVersion);
        return result;
    }
    CArchive ar(bytes);
    try {
        config.Serialize(ar);
    } catch (const CArchiveException& e) {
        result.status = ConfigDecodeStatus::kDamaged;
        result.strDetail = std::string(e.what()) + " at byte " + std::to_string(ar.Position());
    } catch (const std::exception& e) {
        // Out of memory, or a list the library refuses to grow: the file is not usable either.
        result.status = ConfigDecodeStatus::kDamaged;
        result.strDetail = std::string(e.what()) + " at byte " + std::to_string(ar.Position());
    }
    result.nBytesRead = ar.Position();
    return result;
}

std::vector<std::uint8_t> EncodeConfigurationFile(CZelTenConfiguration& config) {
    // A file is about as long as the last one: room for that and a little more at once, instead
    // of a buffer that doubles its way up on the path of every save.
    static std::atomic<std::size_t> lastSize{4096};
    CArchive ar;
    ar.Reserve(lastSize.load(std::memory_order_relaxed) + 512);
    config.Serialize(ar);
    std::vector<std::uint8_t> bytes = ar.TakeData();
    lastSize.store(bytes.size(), std::memory_order_relaxed);
    return bytes;
}

bool CZelTenConfiguration::WasLoadedFileDamaged() const {
    const auto hold = m_saver.HoldFile();
    return m_bLoadedFileDamaged;
}

std::filesystem::path CZelTenConfiguration::GetLastKeptAsidePath() const {
    const auto hold = m_saver.HoldFile();
    return m_keptAside;
}

namespace {
// The JSON form of zeltennis-cfg (an object), copied over the file by mistake: its first
// character, after a byte-order mark and blanks, opens an object. No file of this program
// starts so: its version word's first byte would be 0x7B.
bool LooksLikeJson(std::span<const std::uint8_t> bytes) {
    std::size_t i = 0;
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) i = 3;
    while (i < bytes.size() &&
           (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return i < bytes.size() && bytes[i] == '{';
}
}  // namespace

BOOL CZelTenConfiguration::LoadFromFile() {
    RemoveAll();
    const std::filesystem::path path = GetFilePath();
    // Read into a separate configuration with the same options and empty lists, so that no lock
    // of this one is needed while the file is held against saves (what an older file version
    // lacks keeps the value it had). Never two configurations' locks at once, here or in the
    // final assignment.
    CZelTenConfiguration loaded;
    loaded.CopyOptionsFrom(*this);
    ConfigDecodeResult result;
    std::filesystem::path aside;
    std::string asideError;
    bool fileRead = false;  // the bytes were read; the damage is in them
    bool decoded = false;   // the decoder took values, so what it read before the damage is kept
    bool json = false;      // JSON text in the file's place
    {
        // No save may replace the file before a bad one has been kept aside.
        const auto hold = m_saver.HoldFile();
        RemoveStaleTemporaries(path);
        WholeFile file = ReadWholeFile(path, kMaxConfigFileBytes);
        if (file.status == WholeFileStatus::kMissing || file.status == WholeFileStatus::kCannotOpen)
            return FALSE;
        m_bLoadedFileDamaged = false;
        if (file.status == WholeFileStatus::kRead) {
            result = DecodeConfigurationFile(file.bytes, loaded);
            fileRead = true;
            // A file too short for its version word gave the decoder nothing to read.
            decoded = result.nVersion != 0;
        } else {
            result.status = ConfigDecodeStatus::kDamaged;
            result.strDetail = file.error;
        }
        json =
            result.status != ConfigDecodeStatus::kLoaded && fileRead && LooksLikeJson(file.bytes);
        if (json) {
            // Nothing of it was taken over: read as a file it is an unknown version or too short.
            result.status = ConfigDecodeStatus::kUnknownVersion;
            decoded = false;
        }
        if (result.status != ConfigDecodeStatus::kLoaded) {
            const std::string tag = json ? std::string("json")
                                    : result.status == ConfigDecodeStatus::kDamaged
                                        ? std::string("damaged")
                                        : "version-" + std::to_string(result.nVersion);
            // Through a link the file itself is kept, and the link then leads the next save
            // to a new file in its place.
            const std::filesystem::path followed = FollowLinks(path, nullptr);
            aside = KeepFileAside(followed.empty() ? path : followed, tag, &asideError);
            m_keptAside = aside;
            m_bLoadedFileDamaged = result.status == ConfigDecodeStatus::kDamaged && decoded;
        }
    }
    if (result.status == ConfigDecodeStatus::kUnknownVersion) {
        // Nothing of it is taken over; the file stays for the program that wrote it.
        std::string message =
            json ? "The configuration file " + path.string() +
                       " holds JSON text, not the program's own form: this is JSON: write it "
                       "with zeltennis-cfg write (stop the program, then: zeltennis-cfg write " +
                       path.string() + " " + (aside.empty() ? "FILE.json" : aside.string()) + "). "
                 : "The configuration file " + path.string() + " has version " +
                       std::to_string(result.nVersion) + ", which this program cannot read. ";
        if (!aside.empty())
            message += "It has been kept as " + aside.string() + ". ";
        else
            message += "It could not be kept aside (" + asideError + ") and may be replaced. ";
        message += "The program starts with the default configuration.";
        ReportError(message);
        return TRUE;
    }
    *this = loaded;
    if (result.status == ConfigDecodeStatus::kLoaded) return TRUE;
    // Say what is true: a decoder that ran keeps everything it read before the damage.
    std::string message = std::string(kErrorReadingConfig) + " " + path.string() +
                          (fileRead ? " is damaged (" : " cannot be read (") + result.strDetail +
                          "); ";
    message += aside.empty()
                   ? "it could not be kept aside (" + asideError + ") and may be replaced. "
                   : "it is kept as " + aside.string() + ". ";
    message += decoded ? "The settings and records read before the damage are used; everything "
                         "after it has its defaults."
                       : "The program starts with the default configuration.";
    ReportError(message);
    return FALSE;
}
