#pragma once
// Reads a PDF back as a reader would, with poppler's tools: text (with its layout), pages, page
// sizes, fonts, images, word boxes, and the pages rendered to pictures.

#include "support/environnement_test.h"

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QSizeF>
#include <QStringList>
#include <QTemporaryFile>
#include <QXmlStreamReader>

#include <ostream>

// Readable failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QSizeF& s, std::ostream* os) { *os << s.width() << " x " << s.height(); }
inline void PrintTo(const QColor& c, std::ostream* os) { *os << c.name().toStdString(); }
inline void PrintTo(const QSize& s, std::ostream* os) { *os << s.width() << " x " << s.height(); }

namespace testpdf {

struct Mot {
    QString texte;
    QRectF boite;  // points, from the page's top-left corner
    int page = 1;
};

class LecturePdf {
public:
    explicit LecturePdf(const QByteArray& pdf)
        : fichier_(testsupport::dossierTemporaire() + QStringLiteral("/lu-XXXXXX.pdf")) {
        fichier_.open();
        fichier_.write(pdf);
        fichier_.flush();
    }
    QString chemin() const { return fichier_.fileName(); }

    // pdftotext -layout (or raw order), pages from `premiere` to `derniere` (0: all).
    QString texte(bool miseEnPage = true, int premiere = 0, int derniere = 0) const {
        QStringList a;
        if (miseEnPage) a << QStringLiteral("-layout");
        if (premiere > 0) a << QStringLiteral("-f") << QString::number(premiere);
        if (derniere > 0) a << QStringLiteral("-l") << QString::number(derniere);
        a << chemin() << QStringLiteral("-");
        return QString::fromUtf8(lancer(QStringLiteral("pdftotext"), a));
    }
    QString textePage(int page) const { return texte(true, page, page); }
    // pdftotext -raw: the lines in drawing order, words one space apart whatever their sizes; the
    // closest to the texts as written.
    QStringList lignesBrutes() const {
        return QString::fromUtf8(
                   lancer(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), chemin(), QStringLiteral("-")}))
            .remove(QLatin1Char('\f'))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The non-empty lines of the layout text, trailing spaces dropped.
    QStringList lignes(int page = 0) const {
        QStringList r;
        for (QString l : (page > 0 ? textePage(page) : texte()).split(QLatin1Char('\n'))) {
            while (!l.isEmpty() && l.back().isSpace()) l.chop(1);
            l.remove(QLatin1Char('\f'));
            if (!l.trimmed().isEmpty()) r << l;
        }
        return r;
    }
    QString info(const QString& cle) const {
        const QString sortie = QString::fromUtf8(lancer(QStringLiteral("pdfinfo"), {chemin()}));
        for (const QString& l : sortie.split(QLatin1Char('\n')))
            if (l.startsWith(cle + QLatin1Char(':'))) return l.mid(cle.size() + 1).trimmed();
        return {};
    }
    int pages() const { return info(QStringLiteral("Pages")).toInt(); }
    // "Page size" of one page, in points.
    QSizeF taillePage(int page = 1) const {
        const QString sortie = QString::fromUtf8(lancer(
            QStringLiteral("pdfinfo"),
            {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page), chemin()}));
        const auto m =
            QRegularExpression(QStringLiteral("Page\\s+%1 size:\\s+([\\d.]+) x ([\\d.]+) pts").arg(page)).match(sortie);
        return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
    }
    // pdffonts: one line per font, "name type encoding emb sub uni".
    QStringList polices() const {
        QStringList r = QString::fromUtf8(lancer(QStringLiteral("pdffonts"), {chemin()}))
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return r.mid(2);
    }
    // Images drawn (pdfimages -list), their transparency masks not counted.
    int images() const {
        const QStringList l =
            QString::fromUtf8(lancer(QStringLiteral("pdfimages"), {QStringLiteral("-list"), chemin()}))
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        int n = 0;
        for (const QString& ligne : l.mid(2))
            if (ligne.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(2) == QLatin1String("image")) ++n;
        return n;
    }
    // Every word with its box (pdftotext -bbox).
    QList<Mot> mots() const {
        QList<Mot> r;
        QXmlStreamReader x(
            lancer(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), chemin(), QStringLiteral("-")}));
        int page = 0;
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement()) continue;
            if (x.name() == QLatin1String("page")) ++page;
            if (x.name() != QLatin1String("word")) continue;
            const auto a = x.attributes();
            const double x0 = a.value(QLatin1String("xMin")).toDouble(), y0 = a.value(QLatin1String("yMin")).toDouble();
            const double x1 = a.value(QLatin1String("xMax")).toDouble(), y1 = a.value(QLatin1String("yMax")).toDouble();
            r.push_back({x.readElementText(), QRectF(QPointF(x0, y0), QPointF(x1, y1)), page});
        }
        return r;
    }
    QList<Mot> mots(const QString& texte) const {
        QList<Mot> r;
        for (const Mot& m : mots())
            if (m.texte == texte) r.push_back(m);
        return r;
    }
    // The page rendered at `dpi` (pdftoppm).
    QImage image(int page = 1, int dpi = 150) const {
        const QString base = chemin() + QStringLiteral("-rendu");
        lancer(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                            QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                            QString::number(page), QStringLiteral("-singlefile"), chemin(), base});
        return QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
    }

private:
    static QByteArray lancer(const QString& programme, const QStringList& arguments) {
        QProcess p;
        p.start(programme, arguments);
        p.waitForFinished(60000);
        return p.readAllStandardOutput();
    }
    mutable QTemporaryFile fichier_;
};

}  // namespace testpdf
