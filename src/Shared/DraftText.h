#pragma once

#include <QString>

namespace pindory {

// One text of a note as an editor holds it: the draft that the editor shows and
// the user changes, and the text the editor last loaded from the store or saw
// the store take from it. The draft holds an unsaved edit while it differs from
// that text. An editor writes only such edits, and a draft without one follows
// the store, so that two editors of one note never write old text over each
// other's changes.
//
// Texts compare by canonical equivalence, after an optional normal form (a list
// of tags typed as text compares as the tags it names).
class DraftText {
public:
    using NormalForm = QString (*)(const QString& text);

    explicit DraftText(NormalForm normalForm = nullptr)
        : m_normalForm(normalForm)
    {
    }

    const QString& text() const { return m_text; }
    // The user's change. True when the draft's text changed.
    bool edit(const QString& text);
    // Starts over from the stored text, dropping any edit. True when the draft's text changed.
    bool load(const QString& stored);
    // True while the draft holds a change the store does not have from it.
    bool isEdited() const;
    // The store holds `stored` now. A draft that holds the same has nothing left
    // to save; a draft without an unsaved edit takes it up; an edited draft
    // stays as it is. True when the draft's text changed.
    bool follow(const QString& stored);
    // True when a save must write text() over `stored`: the draft holds an
    // unsaved edit that the store does not hold yet. The draft counts as saved
    // once the store is seen to hold it (follow()), so a failed write is tried
    // again by the next save.
    bool needsWrite(const QString& stored);

private:
    bool same(const QString& a, const QString& b) const;

    NormalForm m_normalForm;
    QString m_text;
    QString m_saved;
};

} // namespace pindory
