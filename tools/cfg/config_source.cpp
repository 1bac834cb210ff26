#include "tools/cfg/config_source.h"

#include <nlohmann/json.hpp>
#include <unordered_set>

#include "config/config_file.h"
#include "config/configuration.h"
#include "tools/cfg/config_json.h"

namespace {
using nlohmann::json;

ConfigFinding Refusal(std::string field, std::string message) {
    return {std::move(field), ConfigSeverity::kRefuse, std::move(message)};
}

// A pass over the text that finds every key given twice in one object. JSON readers disagree
// on which of the two counts (this one takes the last), so a document with one means two
// different venues to two readers.
class DuplicateKeys : public nlohmann::json_sax<json> {
  public:
    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override {
        Value();
        m_frames.push_back({true, {}, 0, {}});
        return true;
    }
    bool key(string_t& key) override {
        Frame& frame = m_frames.back();
        frame.key = key;
        if (!frame.seen.insert(key).second)
            m_found.push_back(Refusal(Path(), "given twice in one object; give each key once"));
        return true;
    }
    bool end_object() override {
        m_frames.pop_back();
        return true;
    }
    bool start_array(std::size_t) override {
        Value();
        m_frames.push_back({false, {}, 0, {}});
        return true;
    }
    bool end_array() override {
        m_frames.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;  // the real parse says what is wrong
    }

    std::vector<ConfigFinding> Take() { return std::move(m_found); }

  private:
    struct Frame {
        bool object;
        std::string key;          // of an object: the key being read
        std::size_t next;         // of an array: the index of the next value
        std::unordered_set<std::string> seen;
    };
    // A value begins: in an array it takes the next index.
    bool Value() {
        if (!m_frames.empty() && !m_frames.back().object) m_frames.back().next++;
        return true;
    }
    std::string Path() const {
        std::string path;
        for (const Frame& f : m_frames) {
            if (f.object)
                path += (path.empty() ? "" : ".") + f.key;
            else
                path += "[" + std::to_string(f.next - 1) + "]";
        }
        return path;
    }

    std::vector<Frame> m_frames;
    std::vector<ConfigFinding> m_found;
};
}  // namespace

ConfigSourceForm DetectConfigSourceForm(std::span<const std::uint8_t> bytes) {
    std::size_t i = 0;
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) i = 3;
    while (i < bytes.size() &&
           (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\n' || bytes[i] == '\r'))
        ++i;
    return i < bytes.size() && bytes[i] == '{' ? ConfigSourceForm::kJson
                                               : ConfigSourceForm::kConfigFile;
}

ConfigSourceRead ReadConfigJson(std::span<const std::uint8_t> bytes, CZelTenConfiguration& config) {
    ConfigSourceRead read;
    // JSON text never holds a NUL byte (one in a string is written \u0000); the parser would
    // stop at it and take the document before it, whatever follows.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == 0) {
            read.problems.push_back(Refusal(
                "", "not JSON: a NUL byte at byte " + std::to_string(i + 1) +
                        " (JSON text holds none; the text after it would have been ignored)"));
            return read;
        }
    json document;
    try {
        document = json::parse(bytes.begin(), bytes.end());
    } catch (const json::exception& e) {
        read.problems.push_back(Refusal("", std::string("not JSON: ") + e.what()));
        return read;
    }
    DuplicateKeys duplicates;
    json::sax_parse(bytes.begin(), bytes.end(), &duplicates);
    read.problems = duplicates.Take();
    for (ConfigFinding& f : ReadConfigurationJson(document, config))
        read.problems.push_back(std::move(f));
    read.bRead = true;
    return read;
}

ConfigSourceRead ReadConfigSource(std::span<const std::uint8_t> bytes, CZelTenConfiguration& config) {
    if (DetectConfigSourceForm(bytes) == ConfigSourceForm::kJson)
        return ReadConfigJson(bytes, config);
    ConfigSourceRead read;
    if (bytes.empty()) {
        read.problems.push_back(Refusal("", "empty: neither JSON nor a configuration file"));
        return read;
    }
    if (bytes.size() > kMaxConfigFileBytes) {
        read.problems.push_back(Refusal("", "a configuration file of " +
                                                std::to_string(bytes.size()) +
                                                " bytes; the program reads none over 16 MiB"));
        return read;
    }
    const ConfigDecodeResult result = DecodeConfigurationFile(bytes, config);
    if (result.status == ConfigDecodeStatus::kUnknownVersion) {
        read.problems.push_back(Refusal(
            "", "not JSON (no \"{\" at the start), and not a configuration file this program "
                "can read: file version " +
                    std::to_string(result.nVersion)));
        return read;
    }
    if (result.status == ConfigDecodeStatus::kDamaged) {
        read.problems.push_back(
            Refusal("", std::string(kErrorReadingConfig) + " (" + result.strDetail + ")"));
        return read;
    }
    if (result.nBytesRead < bytes.size())
        read.problems.push_back({"", ConfigSeverity::kWarn,
                                 std::to_string(bytes.size() - result.nBytesRead) +
                                     " bytes after the file's last item, from byte " +
                                     std::to_string(result.nBytesRead + 1) +
                                     "; the program ignores them"});
    read.bRead = true;
    return read;
}
