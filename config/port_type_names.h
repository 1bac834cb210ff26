#pragma once
// The names of the input and output types, one entry per type, the stored number being the
// entry's place. Everything that names or counts types reads them here: the field declarations
// (the check's limit on inputType and outputType), the window's lists and type choices, the
// reports, the check's and the tool's messages. What a type does is the behaviour table's
// (inputs/input_types.cpp, outputs/output_types.cpp), which has one entry per name entry; these
// names sit below it so that whatever never runs a port (the check, the tool, a dialog) names
// and counts types without it.
#include <array>
#include <cstddef>
#include <string>

struct CPortTypeName {
    // In lists, the line status, reports and the live feed: "MDP-Brenmoor (Outdoor)".
    const char* pszName;
    // In the check's and the tool's messages, after the number: "MDP Brenmoor outdoor".
    const char* pszJsonName;
    // The choice in the port's Configure dialog: "Direct To Scoreboard (MDP)".
    const char* pszChoice;
};

inline constexpr int kInputSwitch = 0;
inline constexpr int kInputKestrix = 1;
inline constexpr int kInputHx700 = 2;

inline constexpr CPortTypeName kInputTypeNames[] = {
    {"Switch", "switch", "Switch"},
    {"Kestrix", "Kestrix", "Kestrix"},
    {"HX 700", "HX 700", "HX 700"},
};

inline constexpr int kOutputRtd = 0;          // through a Norvex controller
inline constexpr int kOutputMdpStandard = 1;  // drivers directly, standard layout
inline constexpr int kOutputMdpBrenmoor = 2;  // drivers directly, Brenmoor outdoor layout
inline constexpr int kOutputMdpZorrin = 3;    // drivers directly, Zorrin layout

inline constexpr CPortTypeName kOutputTypeNames[] = {
    {"RTD", "RTD", "Via Norvex Controller (RTD)"},
    {"MDP", "MDP", "Direct To Scoreboard (MDP)"},
    {"MDP-Brenmoor (Outdoor)", "MDP Brenmoor outdoor",
     "Direct To Scoreboard (MDP - Brenmoor (Outdoor))"},
    {"MDP-Zorrin", "MDP Zorrin", "Direct To Scoreboard (MDP - Zorrin)"},
};

inline constexpr int kInputTypeCount = static_cast<int>(std::size(kInputTypeNames));
inline constexpr int kOutputTypeCount = static_cast<int>(std::size(kOutputTypeNames));

// The entry of a stored type number; null for a number no entry has (a newer program's type, a
// damaged file): such a port runs as none and is named by its number.
inline const CPortTypeName* InputTypeName(int nType) {
    return nType >= 0 && nType < kInputTypeCount ? &kInputTypeNames[nType] : nullptr;
}
inline const CPortTypeName* OutputTypeName(int nType) {
    return nType >= 0 && nType < kOutputTypeCount ? &kOutputTypeNames[nType] : nullptr;
}

namespace port_type_names_detail {
constexpr std::size_t Length(const char* p) {
    std::size_t n = 0;
    while (p[n] != '\0') ++n;
    return n;
}
constexpr std::size_t Digits(std::size_t n) { return n < 10 ? 1 : 1 + Digits(n / 10); }
template <std::size_t N>
constexpr std::size_t ValuesLength(const CPortTypeName (&names)[N]) {
    std::size_t n = 1;  // the closing NUL
    for (std::size_t i = 0; i < N; ++i)
        n += (i ? 2 : 0) + Digits(i) + 1 + Length(names[i].pszJsonName);
    return n;
}
template <const auto& Names>
constexpr auto ValuesText() {
    std::array<char, ValuesLength(Names)> text{};
    std::size_t at = 0;
    for (std::size_t i = 0; i < std::size(Names); ++i) {
        if (i) {
            text[at++] = ',';
            text[at++] = ' ';
        }
        for (std::size_t d = Digits(i); d > 0; --d) {
            std::size_t scale = 1;
            for (std::size_t k = 1; k < d; ++k) scale *= 10;
            text[at++] = static_cast<char>('0' + (i / scale) % 10);
        }
        text[at++] = ' ';
        for (const char* p = Names[i].pszJsonName; *p != '\0'; ++p) text[at++] = *p;
    }
    return text;
}
template <const auto& Names>
inline constexpr auto kValuesText = ValuesText<Names>();
}  // namespace port_type_names_detail

// "0 switch, 1 Kestrix, 2 HX 700": the values of a type field as the check lists them.
inline constexpr const char* kInputTypeValues =
    port_type_names_detail::kValuesText<kInputTypeNames>.data();
inline constexpr const char* kOutputTypeValues =
    port_type_names_detail::kValuesText<kOutputTypeNames>.data();

// The name in lists and reports; a number no entry has reads "type 9".
inline std::string InputTypeText(int nType) {
    const CPortTypeName* name = InputTypeName(nType);
    return name ? std::string(name->pszName) : "type " + std::to_string(nType);
}
inline std::string OutputTypeText(int nType) {
    const CPortTypeName* name = OutputTypeName(nType);
    return name ? std::string(name->pszName) : "type " + std::to_string(nType);
}
