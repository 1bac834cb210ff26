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

// A pass over the text before it is built into a document: it finds every key given twice in one
// object (JSON readers disagree on which of the two counts, so such a document means two venues
// to two readers), and it stops at a shape no configuration has, so that hostile text never
// becomes a document many times its size: a list or object far longer than any list of a
// configuration, nesting deeper than the form's, more values than a configuration at all its
// limits holds.
class TextShape : public nlohmann::json_sax<json> {
  public:
    static constexpr std::size_t kMostEntries = 100000;
    static constexpr std::size_t kMostDepth = 64;
    // A 16 MiB file holds fewer than 6 million values (a player record of 9 bytes is 3).
    static constexpr std::size_t kMostValues = 8000000;

    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override { return Open(true); }
    bool key(string_t& key) override {
        Frame& frame = m_frames.back();
        frame.key = key;
        if (++frame.entries > kMostEntries)
            return Stop(Path(),
                        "more than " + std::to_string(kMostEntries) + " keys in one object");
        if (!frame.seen.insert(key).second)
            m_found.push_back(Refusal(Path(), "given twice in one object; give each key once"));
        return true;
    }
    bool end_object() override {
        m_frames.pop_back();
        return true;
    }
    bool start_array(std::size_t) override { return Open(false); }
    bool end_array() override {
        m_frames.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;  // the parse that builds the document says what is wrong
    }

    // Whether the pass stopped at a shape no configuration has (the last finding says which).
    bool Stopped() const { return m_bStopped; }
    std::vector<ConfigFinding> Take() { return std::move(m_found); }

  private:
    struct Frame {
        bool object;
        std::string key;          // of an object: the key being read
        std::size_t entries = 0;  // values of an array, keys of an object, so far
        std::unordered_set<std::string> seen;
    };
    // A value begins: in an array it takes the next index.
    bool Value() {
        if (!m_frames.empty() && !m_frames.back().object &&
            ++m_frames.back().entries > kMostEntries)
            return Stop(PathOfList(), "more than " + std::to_string(kMostEntries) +
                                          " entries in one list, far more than any list of a "
                                          "configuration may hold");
        if (++m_nValues > kMostValues)
            return Stop(Path(), "more than " + std::to_string(kMostValues) +
                                    " values in the document, more than a configuration holds");
        return true;
    }
    bool Open(bool object) {
        if (!Value()) return false;
        if (m_frames.size() >= kMostDepth)
            return Stop(Path(), "nested more than " + std::to_string(kMostDepth) +
                                    " deep; a configuration is nested 4 deep");
        m_frames.push_back({object, {}, 0, {}});
        return true;
    }
    bool Stop(const std::string& path, const std::string& problem) {
        m_found.push_back(Refusal(path, problem));
        m_bStopped = true;
        return false;
    }
    std::string Path() const { return PathOf(m_frames.size()); }
    std::string PathOfList() const { return PathOf(m_frames.size() - 1); }
    // The path of the first `depth` frames (an array's index is that of its latest value).
    std::string PathOf(std::size_t depth) const {
        std::string path;
        for (std::size_t i = 0; i < depth; ++i) {
            const Frame& f = m_frames[i];
            if (f.object)
                path += (path.empty() ? "" : ".") + f.key;
            else
                path += "[" + std::to_string(f.entries - 1) + "]";
        }
        return path.empty() ? "the document" : path;
    }

    std::vector<Frame> m_frames;
    std::vector<ConfigFinding> m_found;
    std::size_t m_nValues = 0;
    bool m_bStopped = false;
};
}  // namespace

ConfigSourceForm DetectConfigSourceForm(std::span<const std::uint8_t> bytes) {
    std::size_t i = 0;
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) i = 3;
    // None of the four blanks has a byte value from 1 to 6, so the first byte of a readable file's
    // version word is never skipped. A byte order mark, a newline and "{" stop at index 4 and
    // count as JSON; empty or blank data does not.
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
    TextShape shape;
    json::sax_parse(bytes.begin(), bytes.end(), &shape);
    if (shape.Stopped()) {
        read.problems.push_back(shape.Take().back());
        return read;
    }
    json document;
    try {
        document = json::parse(bytes.begin(), bytes.end());
    } catch (const json::exception& e) {
        read.problems.push_back(Refusal("", std::string("not JSON: ") + e.what()));
        return read;
    }
    read.problems = shape.Take();
    for (ConfigFinding& f : ReadConfigurationJson(document, config))
        read.problems.push_back(std::move(f));
    read.bRead = true;
    return read;
}

ConfigSourceRead ReadConfigSource(std::span<const std::uint8_t> bytes,
                                  CZelTenConfiguration& config) {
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
        read.problems.push_back(
            Refusal("",
                    "not JSON (no \"{\" at the start), and not a configuration file this program "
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
