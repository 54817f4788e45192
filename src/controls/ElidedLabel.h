#pragma once
// A one-line label that ends in "…" when its text does not fit, instead of cutting it
// mid-word. text() stays the whole text; the tool tip shows it when it is cut.

#include <QLabel>

namespace controls {

class TElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit TElidedLabel(const QString &text, QWidget *parent = nullptr);
    // The text as painted.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *e) override;
    bool event(QEvent *e) override;
};

}  // namespace controls
