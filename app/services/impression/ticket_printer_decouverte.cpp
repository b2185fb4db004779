// What the devices settings page finds on the machine (serial ports, printers, paired Bluetooth
// devices) and the pages of the two test prints it offers.

#include "services/impression/ticket_printer_service.h"

#include "platform/erreurs.h"
#include "platform/journal.h"
#include "platform/pdf/document.h"
#include "platform/plugins.h"
#include "platform/serie/ports_serie.h"
#include "tolvane/bluetooth_printer.h"
#include "tolvane/pdf_printing.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <vector>

namespace decouverte_detail {

// Printers that print nothing on paper: files, fax, remote desktops.
constexpr const char* kImprimantesVirtuelles[] = {"microsoft print to pdf",
                                                  "microsoft xps document writer",
                                                  "fax",
                                                  "onenote",
                                                  "send to onenote",
                                                  "adobe pdf",
                                                  "cutepdf",
                                                  "pdfcreator",
                                                  "fichier pdf",
                                                  "anydesk printer"};

bool virtuelle(const QString& nom) {
    const QString bas = nom.toLower();
    return std::any_of(std::begin(kImprimantesVirtuelles), std::end(kImprimantesVirtuelles),
                       [&](const char* mot) { return bas.contains(QLatin1String(mot)); });
}

QString horodatage(const QDateTime& t) { return t.toString(QStringLiteral("dd/MM/yyyy  HH:mm")); }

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
            y += l.ecart * p.device()->logicalDpiY() / 72.0;
            continue;
        }
        QFont f = p.font();
        f.setPointSizeF(l.taille);
        f.setBold(l.gras);
        p.setFont(f);
        const qreal h = QFontMetricsF(f, p.device()).height();
        p.drawText(QRectF(0, y, largeur, h), Qt::AlignHCenter | Qt::AlignTop, l.texte);
        y += h;
    }
}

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

}  // namespace decouverte_detail

namespace dd = decouverte_detail;

QStringList TicketPrinterService::listerPortsCom() {
    try {
        QStringList noms;
        for (const serie::PortSerie& p : serie::listerPortsSerie()) {
            const QString nom = p.nom.trimmed();
            if (!nom.isEmpty()) noms << nom;
        }
        std::sort(noms.begin(), noms.end());
        return noms;
    } catch (const std::exception& e) {
        journal::erreur("TicketPrinterService.listerPortsCom", e);
        return {};
    }
}

QStringList TicketPrinterService::listerImprimantesUsb() {
    try {
        auto* p = plugins::obtenir<tolvane::PdfPrintingPlugin>();
        if (!p) return {};
        QString erreur;
        QStringList noms;
        for (const tolvane::PrinterInfo& i : p->printers(&erreur))
            if (!dd::virtuelle(i.name)) noms << i.name;
        return noms;
    } catch (const std::exception& e) {
        journal::erreur("TicketPrinterService.listerImprimantesUsb", e);
        return {};
    }
}

QList<AppareilBluetooth> TicketPrinterService::scannerBluetooth(QString* raison) {
    try {
        auto* bt = plugins::obtenir<tolvane::BluetoothPrinterPlugin>();
        if (!bt) return {};
        QString erreur;
        QList<AppareilBluetooth> r;
        for (const tolvane::BluetoothDevice& d : bt->pairedDevices(&erreur)) r.append({d.name, d.address});
        if (r.isEmpty() && raison) *raison = erreur;
        return r;
    } catch (const std::exception& e) {
        journal::erreur("TicketPrinterService.scannerBluetooth", e);
        return {};
    }
}

QByteArray TicketPrinterService::_genererTestPdf(const QString& nomBoutique, const TicketPrinterConfig& c,
                                                 const QDateTime& maintenant) {
    const qreal largeurMm = c.formatPapier == u"58" ? 58 : 80;
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    {
        QPdfWriter w(&tampon);
        const QPageSize taille(QSizeF(largeurMm / 25.4 * 72, 200), QPageSize::Point, QString(), QPageSize::ExactMatch);
        // Margins drawn by hand: a layout with margins gives a page box rounded to whole points.
        w.setPageLayout(QPageLayout(taille, QPageLayout::Portrait, QMarginsF()));
        QPainter p(&w);
        const QString regle(32, u'-');
        std::vector<dd::LigneTest> lignes{
            {nomBoutique, 11, true},
            {dd::horodatage(maintenant), 8},
            {regle, 7},
            {QStringLiteral("TEST IMPRESSION"), 10, true},
            {regle, 7},
            {QStringLiteral("Imprimante operationnelle"), 8},
        };
        if (!c.piedTicket.isEmpty()) {
            lignes.push_back({{}, 0, false, 4});
            lignes.push_back({c.piedTicket, 8});
        }
        const qreal marge = 4 * w.resolution() / 72.0;
        p.translate(marge, marge);
        dd::dessinerLignes(p, lignes, w.width() - 2 * marge, 0);
    }
    return pdf::pageExacte(octets, QSizeF(pdf::FormatPage::mm(largeurMm), 200));
}

QByteArray TicketPrinterService::_genererTestFacturePdf(const QString& nomBoutique, const QString& format,
                                                        const QDateTime& maintenant) {
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    {
        QPdfWriter w(&tampon);
        w.setPageLayout(QPageLayout(QPageSize(format == u"A5" ? QPageSize::A5 : QPageSize::A4), QPageLayout::Portrait,
                                    QMarginsF()));
        QPainter p(&w);
        const std::vector<dd::LigneTest> lignes{
            {nomBoutique, 16, true},
            {{}, 0, false, 8},
            {dd::horodatage(maintenant), 10},
            {{}, 0, false, 16},
            {QStringLiteral("TEST IMPRESSION FACTURE (%1)").arg(format), 13, true},
            {{}, 0, false, 8},
            {QStringLiteral("Imprimante secondaire operationnelle"), 10},
        };
        const qreal marge = 20 / 25.4 * w.resolution();  // 2 cm
        p.translate(marge, marge);
        const qreal haut = std::max<qreal>(0, (w.height() - 2 * marge - dd::hauteurLignes(p, lignes)) / 2);
        dd::dessinerLignes(p, lignes, w.width() - 2 * marge, haut);
    }
    const bool a5 = format == u"A5";
    return pdf::pageExacte(octets, QSizeF(pdf::FormatPage::mm(a5 ? 148 : 210), pdf::FormatPage::mm(a5 ? 210 : 297)));
}
