#pragma once
// Single-byte code pages of legacy table files: the page a dBASE or FoxPro
// language byte names, and text converted between the page and UTF-8.

#include <QString>
#include <array>
#include <string>

namespace legacy {

class CodePage {
public:
    // The page numbered `number` (437, 850, 1252, ...); nullptr when it is
    // not a single-byte page known here.
    static const CodePage* byNumber(int number);
    // The code page a dBASE/FoxPro language driver byte names; 0 when the
    // byte names none (the caller then takes its default).
    static int numberOfLanguageByte(unsigned char id);
    // The language byte written for a page (0 when there is none).
    static unsigned char languageByteOf(int number);

    int number() const { return m_number; }
    // Appends the UTF-8 form of `length` bytes of the page.
    void appendUtf8(const char* bytes, size_t length, std::string& out) const;
    QString toUnicode(const char* bytes, size_t length) const;
    // The bytes of `text` in this page; false (with the first character the
    // page cannot hold in `bad`) when one is missing.
    bool fromUtf8(const char* utf8, size_t length, std::string& out, char32_t& bad) const;

    CodePage(int number, const std::array<char16_t, 128>& high);

private:
    int m_number;
    std::array<char16_t, 128> m_high;
    // The UTF-8 bytes of each high byte, precomputed: up to 3 bytes + length.
    std::array<std::array<char, 4>, 128> m_utf8;
};

} // namespace legacy
