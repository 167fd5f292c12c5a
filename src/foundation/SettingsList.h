#pragma once
// Lines of the form name "=" value. Names are matched without regard to case and untrimmed; the
// first matching line wins; lines without "=" never match and are left as they are.

#include "foundation/StoreFile.h"

#include <QString>

namespace velmora {

class SettingsList {
public:
    SettingsList() = default;
    explicit SettingsList(LineList lines) : m_lines(std::move(lines)) {}

    // The settings of a file; a missing file gives empty settings.
    [[nodiscard]] static SettingsList Load(const QString& path);
    // Writes every line (atomically); false when the file cannot be written.
    [[nodiscard]] bool Save(const QString& path) const;

    // Value of the first line whose name matches, or an empty text.
    [[nodiscard]] QString GetValue(const QString& name) const;
    // Non-empty value: replaces the first matching line in place, or appends name=value.
    // Empty value: deletes the first matching line (nothing when none matches).
    void SetValue(const QString& name, const QString& value);

    [[nodiscard]] const LineList& lines() const { return m_lines; }
    bool operator==(const SettingsList&) const = default;

private:
    [[nodiscard]] qsizetype indexOf(const QString& name) const;

    LineList m_lines;
};

} // namespace velmora
