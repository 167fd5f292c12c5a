// Name "=" value settings over a list of lines.

#include "foundation/SettingsList.h"

namespace velmora {

SettingsList SettingsList::Load(const QString& path)
{
    return SettingsList(LoadLineList(path));
}

bool SettingsList::Save(const QString& path) const
{
    return SaveLineList(path, m_lines);
}

// A line's name is its text before the first "=", compared case-insensitively and untrimmed, so "
// Port=1" does not match "Port". Returns the first match, or -1.
qsizetype SettingsList::indexOf(const QString& name) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QString& line = m_lines[i];
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && QStringView(line).first(eq).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString SettingsList::GetValue(const QString& name) const
{
    const qsizetype i = indexOf(name);
    if (i < 0)
        return {};
    const QString& line = m_lines[i];
    // The value is everything after the first "=", so "a=b=c" gives "b=c".
    return line.sliced(line.indexOf(u'=') + 1);
}

void SettingsList::SetValue(const QString& name, const QString& value)
{
    const qsizetype i = indexOf(name);
    // An empty value removes the setting instead of writing "name=", so GetValue gives an empty
    // text either way.
    if (value.isEmpty()) {
        if (i >= 0)
            m_lines.removeAt(i);
        return;
    }
    // The stored name takes the caller's spelling: setting "Port" over "PORT=1" writes "Port=2".
    const QString line = name + u'=' + value;
    if (i >= 0)
        m_lines[i] = line;
    else
        m_lines.append(line);
}

} // namespace velmora
