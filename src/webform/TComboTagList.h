#pragma once
// The repeated blocks of a template, in the order in which they stand. Owns its entries.

#include "webform/TComboTag.h"

#include <QString>
#include <memory>
#include <vector>

namespace velmora {

class TComboTagList {
public:
    TComboTagList() = default;
    TComboTagList(const TComboTagList&) = delete;
    TComboTagList& operator=(const TComboTagList&) = delete;
    TComboTagList(TComboTagList&&) = default;
    TComboTagList& operator=(TComboTagList&&) = default;

    // Appends an entry for every complete block of this kind ("vrstring") in the text. An opening
    // tag without its closing tag is skipped; a block found is not searched for inner blocks.
    void LoadTags(const QString& text, const QString& kind);

    // The first entry whose TagName equals the name after both are lower-cased; null when none.
    [[nodiscard]] TComboTag* FindTag(const QString& name);
    [[nodiscard]] const TComboTag* FindTag(const QString& name) const;

    // Removes and frees every entry.
    void Clear();

    [[nodiscard]] qsizetype Count() const { return qsizetype(m_tags.size()); }
    [[nodiscard]] TComboTag& At(qsizetype index) { return *m_tags.at(std::size_t(index)); }
    [[nodiscard]] const TComboTag& At(qsizetype index) const { return *m_tags.at(std::size_t(index)); }

private:
    std::vector<std::unique_ptr<TComboTag>> m_tags;
};

} // namespace velmora
