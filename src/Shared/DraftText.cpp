/*
 * Compares a draft with the last known stored text. edit changes only the draft, load resets both
 * texts, and follow and needsWrite compare the draft with what the store holds now.
 */
#include "DraftText.h"

#include "Note.h"

namespace pindory {

bool DraftText::same(const QString& a, const QString& b) const
{
    return m_normalForm ? canonicallyEqual(m_normalForm(a), m_normalForm(b)) : canonicallyEqual(a, b);
}

bool DraftText::edit(const QString& text)
{
    if (text == m_text) {
        return false;
    }
    m_text = text;
    return true;
}

bool DraftText::load(const QString& stored)
{
    m_saved = stored;
    return edit(stored);
}

bool DraftText::isEdited() const
{
    return !same(m_text, m_saved);
}

bool DraftText::follow(const QString& stored)
{
    if (same(m_text, stored)) {
        m_saved = stored;
        return false;
    }
    if (isEdited()) {
        return false;
    }
    return load(stored);
}

bool DraftText::needsWrite(const QString& stored)
{
    if (!isEdited()) {
        return false;
    }
    // The store already holds this edit, so it is recorded as saved and no write is needed.
    if (same(m_text, stored)) {
        m_saved = stored;
        return false;
    }
    return true;
}

} // namespace pindory
