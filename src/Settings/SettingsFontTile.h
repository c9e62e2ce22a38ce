#pragma once

#include "SettingsFontFace.h"

#include <QAbstractButton>

namespace pindory {

// One tile of the face grid: a white rounded card with a line of preview text
// in the face and the face's title in small capitals under it. Checked means
// selected: an accent border and glow instead of the faint border. A click
// does not change the check state itself; the owner shows the selection.
class SettingsFontTile : public QAbstractButton {
    Q_OBJECT
public:
    static QString previewText() { return QStringLiteral("Don't forget the deck"); }

    explicit SettingsFontTile(SettingsFontFace face, QWidget* parent = nullptr);

    SettingsFontFace face() const { return m_face; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override { }

private:
    QFont captionFont() const;

    SettingsFontFace m_face;
};

} // namespace pindory
