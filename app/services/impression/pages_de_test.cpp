// The pages of the devices page's two test prints: the roll ticket of the print system road and the
// secondary printer's A4/A5 page.

#include "services/impression/pages_de_test.h"

#include "platform/pdf/document.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <vector>

namespace pagesdetest {

namespace {

QString horodatage(const QDateTime& t) { return t.toString(QStringLiteral("dd/MM/yyyy  HH:mm")); }

// One printed line, or a vertical gap when `taille` is 0. A size left out of the initialiser
// therefore gives a gap, and the text is then ignored.
struct LigneTest {
    QString texte;
    qreal taille = 0;  // points; 0 for a gap of `ecart` points
    bool gras = false;
    qreal ecart = 0;
};

// The lines one under the other, each centred on the page's width, starting at `haut`.
void dessinerLignes(QPainter& p, const std::vector<LigneTest>& lignes, qreal largeur, qreal haut) {
    qreal y = haut;
    for (const LigneTest& l : lignes) {
        if (l.taille <= 0) {
            // Points to device units, 72 points to the inch: on a 1200 dpi writer a gap of 8
            // points moves y down by 8 * 1200 / 72 = 133.3 units.
            y += l.ecart * p.device()->logicalDpiY() / 72.0;
            continue;
        }
        QFont f = p.font();
        f.setPointSizeF(l.taille);
        f.setBold(l.gras);
        p.setFont(f);
        // Measured on the painter's own device, so the height is in the same units as y and the
        // rectangle holds the line whatever the resolution.
        const qreal h = QFontMetricsF(f, p.device()).height();
        p.drawText(QRectF(0, y, largeur, h), Qt::AlignHCenter | Qt::AlignTop, l.texte);
        y += h;
    }
}

// Adds up the same gaps and font heights as dessinerLignes, without drawing. The two must change
// together, or the invoice page is no longer centred vertically.
qreal hauteurLignes(QPainter& p, const std::vector<LigneTest>& lignes) {
    qreal total = 0;
    for (const LigneTest& l : lignes) {
        if (l.taille <= 0) {
            total += l.ecart * p.device()->logicalDpiY() / 72.0;
            continue;
        }
        QFont f = p.font();
        f.setPointSizeF(l.taille);
        f.setBold(l.gras);
        total += QFontMetricsF(f, p.device()).height();
    }
    return total;
}

}  // namespace

QByteArray construireTicketPdf(const QString& nomBoutique, const TicketPrinterConfig& c, const QDateTime& maintenant) {
    const qreal largeurMm = c.formatPapier == u"58" ? 58 : 80;
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    {
        // The painter and then the writer are destroyed at the end of this block, which completes
        // the PDF in `octets`. pageExacte must stay after it, or it would read an unfinished
        // document.
        QPdfWriter w(&tampon);
        // Page size in points: 80 mm gives 80 / 25.4 * 72 = 226.8. ExactMatch keeps Qt from
        // replacing it with a close standard size.
        const QPageSize taille(QSizeF(largeurMm / 25.4 * 72, 200), QPageSize::Point, QString(), QPageSize::ExactMatch);
        // Margins drawn by hand: a layout with margins gives a page box rounded to whole points.
        w.setPageLayout(QPageLayout(taille, QPageLayout::Portrait, QMarginsF()));
        QPainter p(&w);
        const QString regle(32, u'-');
        std::vector<LigneTest> lignes{
            {nomBoutique, 11, true},
            {horodatage(maintenant), 8},
            {regle, 7},
            {QStringLiteral("TEST IMPRESSION"), 10, true},
            {regle, 7},
            {QStringLiteral("Imprimante operationnelle"), 8},
        };
        // The shop's footer is optional; without one, its gap of 4 points is left out too.
        if (!c.piedTicket.isEmpty()) {
            lignes.push_back({{}, 0, false, 4});
            lignes.push_back({c.piedTicket, 8});
        }
        // 4 points on each side. The origin moves by one margin and the width loses two, so the
        // text stays centred on the paper.
        const qreal marge = 4 * w.resolution() / 72.0;
        p.translate(marge, marge);
        dessinerLignes(p, lignes, w.width() - 2 * marge, 0);
    }
    return pdf::pageExacte(octets, QSizeF(pdf::FormatPage::mm(largeurMm), 200));
}

QByteArray construireFacturePdf(const QString& nomBoutique, const QString& format, const QDateTime& maintenant) {
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    {
        QPdfWriter w(&tampon);
        w.setPageLayout(QPageLayout(QPageSize(format == u"A5" ? QPageSize::A5 : QPageSize::A4), QPageLayout::Portrait,
                                    QMarginsF()));
        QPainter p(&w);
        const std::vector<LigneTest> lignes{
            {nomBoutique, 16, true},
            {{}, 0, false, 8},
            {horodatage(maintenant), 10},
            {{}, 0, false, 16},
            {QStringLiteral("TEST IMPRESSION FACTURE (%1)").arg(format), 13, true},
            {{}, 0, false, 8},
            {QStringLiteral("Imprimante secondaire operationnelle"), 10},
        };
        const qreal marge = 20 / 25.4 * w.resolution();  // 2 cm
        p.translate(marge, marge);
        // Centres the block between the two margins. A block taller than that space would give a
        // negative start, so it begins at the top margin instead.
        const qreal haut = std::max<qreal>(0, (w.height() - 2 * marge - hauteurLignes(p, lignes)) / 2);
        dessinerLignes(p, lignes, w.width() - 2 * marge, haut);
    }
    const bool a5 = format == u"A5";
    // Must name the same format as the page layout above, since the drawing was placed for that
    // size.
    return pdf::pageExacte(octets, QSizeF(pdf::FormatPage::mm(a5 ? 148 : 210), pdf::FormatPage::mm(a5 ? 210 : 297)));
}

}  // namespace pagesdetest
