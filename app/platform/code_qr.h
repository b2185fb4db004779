#pragma once
// QR codes for screens: the module matrix made by zint, and its picture with a quiet zone.

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

class CodeQr {
public:
    // UTF-8 text, error correction 1 (L) to 4 (H). Throws ErreurMetier when zint cannot encode it.
    explicit CodeQr(const QString& texte, int correction = 2);
    int cote() const { return cote_; }  // modules per side
    bool module(int x, int y) const { return modules_[y * cote_ + x]; }
    // Each module `pixelsParModule` wide, with a quiet zone of four modules around.
    QImage image(int pixelsParModule, const QColor& encre = Qt::black, const QColor& fond = Qt::white) const;

private:
    int cote_ = 0;
    QList<bool> modules_;
};
