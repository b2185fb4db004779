/*
 * Collects blocks into one flow, lays them out on pages between a header and a footer, and returns
 * the PDF as bytes or saves it. generer works in two passes: the first cuts the flow into page
 * bodies, the second paints them, because the bands may show a page count known only once the
 * cutting is done. The band factories are called again in each pass, with the page's number and
 * total. pageExacte then rewrites the page boxes in the finished bytes and repairs the offsets
 * this moves.
 */
#include "platform/pdf/document.h"

#include "platform/erreurs.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace pdf {

namespace {

// 1200 dpi: text metrics at this size are exact enough that measured and drawn widths agree.
constexpr int kResolution = 1200;

// Builds the band for one page and measures it. A missing factory and a factory that returns no
// block both count as height 0.
double hauteurBande(Contexte& c, const FabriqueBande& f, const InfoPage& page, double largeur, Bloc* bloc) {
    if (!f) return 0;
    *bloc = f(page);
    return *bloc ? (*bloc)->hauteur(c, largeur) : 0;
}

}  // namespace

Document::Document(FormatPage format, Theme theme) : format_(std::move(format)), theme_(std::move(theme)) {}

void Document::definirEntete(FabriqueBande bande, double ecart) {
    entete_ = std::move(bande);
    ecartEntete_ = ecart;
}

void Document::definirPied(FabriqueBande bande, double ecart) {
    pied_ = std::move(bande);
    ecartPied_ = ecart;
}

void Document::ajouter(Bloc bloc) {
    // Null blocks are dropped, so a caller can pass an optional block without testing it.
    if (bloc) flux_.push_back(std::move(bloc));
}

void Document::ajouter(std::initializer_list<Bloc> blocs) {
    for (const Bloc& b : blocs) ajouter(b);
}

void Document::sautDePage() { flux_.push_back(pdf::sautDePage()); }

// Writes the page size with two decimals into the boxes of a finished PDF. A PDF finds its objects
// by byte offset, so every change of length has to be carried into the cross-reference table and
// startxref. If the expected layout is not found, the input is returned unchanged.
QByteArray pageExacte(const QByteArray& pdf, const QSizeF& taille) {
    static const QRegularExpression boite(
        QStringLiteral(R"(/(MediaBox|CropBox|TrimBox|BleedBox) ?\[0 0 (\d+(?:\.\d+)?) (\d+(?:\.\d+)?)\])"));
    static const QRegularExpression xref(QStringLiteral(R"(\nxref\n0 (\d+)\n)"));
    // Latin-1 maps each byte to one character, so positions found in the text are also byte
    // positions in the file, even inside binary streams.
    const QString texte = QString::fromLatin1(pdf);
    const auto tableau = xref.match(texte);
    const qsizetype fin = texte.lastIndexOf(QStringLiteral("startxref\n"));
    if (!tableau.hasMatch() || fin < 0) return pdf;
    const QByteArray l = QByteArray::number(taille.width(), 'f', 2), h = QByteArray::number(taille.height(), 'f', 2);

    // The replacements, in file order: where they start, and how much longer they make the file.
    QByteArray sortie;
    QList<std::pair<qsizetype, qsizetype>> decalages;
    qsizetype lu = 0;
    for (auto it = boite.globalMatch(texte); it.hasNext();) {
        const auto m = it.next();
        if (m.capturedStart() > tableau.capturedStart()) break;
        const QByteArray neuf = "/" + m.captured(1).toLatin1() + " [0 0 " + l + " " + h + "]";
        sortie.append(pdf.mid(lu, m.capturedStart() - lu)).append(neuf);
        // The difference may be negative. "[0 0 595 842]" becoming "[0 0 595.28 841.89]" adds 6.
        decalages.append({m.capturedStart(), neuf.size() - m.capturedLength()});
        lu = m.capturedEnd();
    }
    if (decalages.isEmpty()) return pdf;
    // Maps an old offset to its new one by adding the growth of the replacements that start before
    // it. With +6 at 200 and +6 at 500, offset 400 becomes 406 and 900 becomes 912, while 200
    // itself stays.
    auto nouvelle = [&](qsizetype ancienne) {
        qsizetype d = 0;
        for (const auto& [pos, delta] : decalages)
            if (pos < ancienne) d += delta;
        return ancienne + d;
    };
    // Skips the newline that the pattern matches ahead of "xref".
    const qsizetype debutTable = tableau.capturedStart() + 1;
    sortie.append(pdf.mid(lu, debutTable - lu));
    // The table itself: "xref", "0 N", then N entries of 20 bytes "oooooooooo ggggg n \n".
    qsizetype pos = tableau.capturedEnd();
    sortie.append(pdf.mid(debutTable, pos - debutTable));
    const int n = tableau.captured(1).toInt();
    for (int i = 0; i < n; ++i, pos += 20) {
        QByteArray entree = pdf.mid(pos, 20);
        if (entree.size() != 20) return pdf;
        // Entries marked 'n' hold a byte offset; free ones ('f') do not, and are copied as they
        // are. Padding to ten digits keeps each entry at 20 bytes, so the table itself does not
        // change length.
        if (entree.at(17) == 'n')
            entree.replace(
                0, 10, QByteArray::number(qlonglong(nouvelle(entree.left(10).toLongLong()))).rightJustified(10, '0'));
        sortie.append(entree);
    }
    sortie.append(pdf.mid(pos, fin - pos));
    // 10 is the length of "startxref" and its newline. The number after it is the table's own
    // offset, moved like the others.
    const qsizetype debutNombre = fin + 10;
    const qsizetype finNombre = pdf.indexOf('\n', debutNombre);
    if (finNombre < 0) return pdf;
    sortie.append("startxref\n")
        .append(QByteArray::number(
            qlonglong(nouvelle(pdf.mid(debutNombre, finNombre - debutNombre).trimmed().toLongLong()))))
        .append(pdf.mid(finNombre));
    return sortie;
}

QByteArray Document::generer() const {
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    QPdfWriter writer(&tampon);
    writer.setResolution(kResolution);
    writer.setCreator(QStringLiteral("TOLVANE"));
    writer.setTitle(titre_);

    Contexte c(theme_, &writer);
    const double largeur = format_.largeurUtile();
    const QMarginsF m = format_.marges();
    const Bloc flux = std::make_shared<Colonne>(flux_);

    // Pass 1: the pages' bodies.
    QList<Bloc> corps;
    double hauteurPage = format_.taille().height();
    // A page that follows its content is a single one: the whole flow is measured and never cut.
    // The height is rounded up to a full point, so 200.3 of content with margins of 10 and 10 and
    // no bands gives 221, then raised to the minimum if lower.
    if (format_.hauteurSuitContenu()) {
        Bloc b;
        const double he = hauteurBande(c, entete_, {1, 1}, largeur, &b);
        const double hp = hauteurBande(c, pied_, {1, 1}, largeur, &b);
        const double hc = flux->hauteur(c, largeur);
        hauteurPage = m.top() + (he > 0 ? he + ecartEntete_ : 0) + hc + (hp > 0 ? hp + ecartPied_ : 0) + m.bottom();
        hauteurPage = std::max(std::ceil(hauteurPage), format_.hauteurMin());
        corps.push_back(flux);
    } else {
        Bloc reste = flux;
        while (reste) {
            // The total is not known yet, so the page's own number stands in for it. A band should
            // therefore keep the same height whatever the total, or the room allowed here will
            // differ from the room left when painting.
            const InfoPage page{int(corps.size()) + 1, int(corps.size()) + 1};
            Bloc b;
            const double he = hauteurBande(c, entete_, page, largeur, &b);
            const double hp = hauteurBande(c, pied_, page, largeur, &b);
            const double dispo =
                format_.hauteurUtile() - (he > 0 ? he + ecartEntete_ : 0) - (hp > 0 ? hp + ecartPied_ : 0);
            // Takes what fits on this page and leaves the rest for the next turn. The loop ends
            // when nothing remains, so it relies on couper making progress even when a block is
            // too tall for `dispo`.
            const Coupe k = reste->couper(c, largeur, dispo, true);
            corps.push_back(k.avant);
            reste = k.apres;
        }
        if (corps.isEmpty()) corps.push_back(nullptr);
    }
    const int total = int(corps.size());

    QPageSize taille(QSizeF(format_.taille().width(), hauteurPage), QPageSize::Point, QString(), QPageSize::ExactMatch);
    // Set before the painter begins, so that the first page already has this size. The writer's
    // margins are 0 because the format's margins are added by hand to each rectangle below.
    writer.setPageLayout(QPageLayout(taille, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&writer)) throw ErreurMetier(QStringLiteral("Création du PDF impossible."));
    painter.setRenderHint(QPainter::Antialiasing, true);

    // Pass 2: painting, now that every band knows the page count.
    for (int i = 0; i < total; ++i) {
        // Beginning the painter already opened the first page.
        if (i > 0) writer.newPage();
        const InfoPage page{i + 1, total};
        Peintre p(painter, c, page);
        double haut = m.top();
        double bas = hauteurPage - m.bottom();
        Bloc bande;
        if (const double he = hauteurBande(c, entete_, page, largeur, &bande); bande) {
            bande->dessiner(p, QRectF(m.left(), haut, largeur, he));
            haut += he + ecartEntete_;
        }
        if (const double hp = hauteurBande(c, pied_, page, largeur, &bande); bande) {
            bande->dessiner(p, QRectF(m.left(), bas - hp, largeur, hp));
            bas -= hp + ecartPied_;
        }
        // A null body leaves the page with just its bands. The height is held at 0 when the bands
        // take all the room.
        if (corps.at(i)) corps.at(i)->dessiner(p, QRectF(m.left(), haut, largeur, std::max(0.0, bas - haut)));
    }
    // Ending the painter completes the file, table and trailer included, so it must come before
    // the bytes are handed to pageExacte.
    if (!painter.end()) throw ErreurMetier(QStringLiteral("Écriture du PDF impossible."));
    pages_ = total;
    tampon.close();
    return pageExacte(octets, QSizeF(format_.taille().width(), hauteurPage));
}

// The PDF is generated before the file is opened, so a failure there leaves the path untouched.
// QSaveFile writes to a temporary file and replaces the target on commit; after a short write or
// failed commit, an existing file keeps its content.
void Document::enregistrer(const QString& chemin) const {
    const QByteArray octets = generer();
    QSaveFile f(chemin);
    if (!f.open(QIODevice::WriteOnly) || f.write(octets) != octets.size() || !f.commit())
        throw ErreurMetier(QStringLiteral("Enregistrement du PDF impossible (%1) : %2").arg(chemin, f.errorString()));
}

FabriqueBande piedPagination(const Style& style, const QString& modele, double hauteur, double filet,
                             double ecartFilet) {
    // Captures by copy, since the factory is called long after the arguments are gone. In
    // `modele`, %1 is the page number and %2 the total: "%1/%2" gives "2/5" on page 2 of 5.
    return [=](const InfoPage& page) -> Bloc {
        Bloc t = texte(modele.arg(page.numero).arg(page.total), style);
        // A fixed height keeps the band the same size on each page, with the text centred
        // vertically in it.
        if (hauteur > 0) t = boite(t, StyleBoite{.hauteur = hauteur, .vertical = AlignementVertical::Milieu});
        if (filet <= 0) return t;
        // The qualified name is needed because the parameter `filet` hides the function.
        return colonne({pdf::filet(filet), espace(ecartFilet), t});
    };
}

}  // namespace pdf
