/*
 * Builds the parts shared by narrow printed tickets and adjusts finished PDF bytes. One group of
 * helpers makes the page format, the shop heading and the label/value rows as pdf blocks for a
 * caller to place in its document. The other end of the path is a pass over the generated bytes
 * that writes exact page sizes and moves the file's offsets to match. The functions keep no state
 * between calls apart from two compiled patterns.
 */
#include "services/ticket_pdf_commun.h"

#include "core/utils/logo_document.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace ticketpdf {

// The side margins default to margeMm, which also serves as the bottom one; margeDroiteMm replaces
// the right margin only. The height is passed through as given, while the width and margins go
// through FormatPage::mm.
pdf::FormatPage format(const QString& formatPapier, double hauteur, double margeHautMm, double margeMm,
                       std::optional<double> margeDroiteMm) {
    // Only the exact text "58" selects the narrow roll; an empty or unknown value gets 80.
    const double largeur = pdf::FormatPage::mm(formatPapier == u"58" ? 58 : 80);
    const double m = pdf::FormatPage::mm(margeMm);
    const QMarginsF marges(m, pdf::FormatPage::mm(margeHautMm), pdf::FormatPage::mm(margeDroiteMm.value_or(margeMm)),
                           m);
    return pdf::FormatPage(QSizeF(largeur, hauteur), marges);
}

// Replaces each page box found before the xref table with the given size at two decimals. Because
// the new text can differ in length, the table's offsets and the startxref value are recalculated
// as well, otherwise a reader would look for objects at the wrong bytes. When an expected piece is
// not found, the input comes back unchanged.
QByteArray pageExacte(const QByteArray& pdf, const QSizeF& taille) {
    static const QRegularExpression boite(
        QStringLiteral(R"(/(MediaBox|CropBox|TrimBox|BleedBox) ?\[0 0 (\d+(?:\.\d+)?) (\d+(?:\.\d+)?)\])"));
    static const QRegularExpression xref(QStringLiteral(R"(\nxref\n0 (\d+)\n)"));
    // Latin-1 gives one character per byte, so match positions in the text are also byte positions
    // in pdf.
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
        // For example "/MediaBox [0 0 227 842]" rewritten as "/MediaBox [0 0 226.77 500.00]" is 6
        // bytes longer, so the delta is 6.
        decalages.append({m.capturedStart(), neuf.size() - m.capturedLength()});
        lu = m.capturedEnd();
    }
    if (decalages.isEmpty()) return pdf;
    // Maps an old offset to its new one by adding the deltas of the boxes that start before it; an
    // object located ahead of the first box keeps its offset.
    auto nouvelle = [&](qsizetype ancienne) {
        qsizetype d = 0;
        for (const auto& [pos, delta] : decalages)
            if (pos < ancienne) d += delta;
        return ancienne + d;
    };
    // The pattern starts at the newline before "xref"; the + 1 makes the table start on the
    // keyword itself.
    const qsizetype debutTable = tableau.capturedStart() + 1;
    sortie.append(pdf.mid(lu, debutTable - lu));
    // The table itself: "xref", "0 N", then N entries of 20 bytes "oooooooooo ggggg n \n".
    qsizetype pos = tableau.capturedEnd();
    sortie.append(pdf.mid(debutTable, pos - debutTable));
    const int n = tableau.captured(1).toInt();
    for (int i = 0; i < n; ++i, pos += 20) {
        QByteArray entree = pdf.mid(pos, 20);
        if (entree.size() != 20) return pdf;
        // Byte 17 holds the entry's type. Only "n" entries carry a byte offset; the others are
        // copied as they are. The offset is padded back to 10 digits to keep the entry at 20
        // bytes.
        if (entree.at(17) == 'n')
            entree.replace(
                0, 10, QByteArray::number(qlonglong(nouvelle(entree.left(10).toLongLong()))).rightJustified(10, '0'));
        sortie.append(entree);
    }
    sortie.append(pdf.mid(pos, fin - pos));
    // 10 is the length of "startxref\n", so this is where the number begins.
    const qsizetype debutNombre = fin + 10;
    const qsizetype finNombre = pdf.indexOf('\n', debutNombre);
    if (finNombre < 0) return pdf;
    sortie.append("startxref\n")
        .append(QByteArray::number(
            qlonglong(nouvelle(pdf.mid(debutNombre, finNombre - debutNombre).trimmed().toLongLong()))))
        .append(pdf.mid(finNombre));
    return sortie;
}

QString quantite(double q) {
    const QLocale fr(QLocale::French, QLocale::France);
    const double arrondi = std::round(q * 100.0) / 100.0;
    // Whole values leave here, so the text below has a non-zero decimal and the loop that drops
    // zeros stops before the comma.
    if (arrondi == std::floor(arrondi)) return fr.toString(qlonglong(arrondi));
    QString t = fr.toString(arrondi, 'f', 2);
    while (t.endsWith(u'0')) t.chop(1);
    return t;
}

// The factor k scales the font sizes only; the logo width and the spaces stay fixed.
QList<pdf::Bloc> entete(const ConfigCave& b, const QString& titre, double k, const QString& module) {
    using pdf::Alignement;
    const pdf::Style grand = pdf::Style{.taille = 13 * k, .gras = true, .alignement = Alignement::Centre};
    const pdf::Style petit = pdf::Style{.taille = 7 * k, .alignement = Alignement::Centre};
    QList<pdf::Bloc> r;
    if (b.logoSurTickets)
        if (auto logo = chargerLogo(b.logoData, b.logoUrl, module)) {
            r << pdf::image(*logo, 40) << pdf::espace(4);
        }
    r << pdf::texte(b.nom.toUpper(), grand);
    if (!b.adresse.isEmpty())
        r << pdf::texte(b.ville.isEmpty() ? b.adresse : b.adresse + QStringLiteral(" - ") + b.ville, petit);
    QStringList contacts;
    // Keeps the first three filled numbers in this order, so mobile3 appears only when one of the
    // others is empty.
    for (const QString& t : {b.telephone, b.mobile1, b.mobile2, b.mobile3})
        if (!t.isEmpty() && contacts.size() < 3) contacts << t;
    if (!contacts.isEmpty()) r << pdf::texte(contacts.join(QStringLiteral(" - ")), petit);
    r << pdf::espace(6) << pdf::texte(titre, grand) << pdf::espace(4) << pdf::filet(1);
    return r;
}

pdf::Bloc ligneIdentification(const QString& libelle, const pdf::Bloc& valeur, double ecart, double k,
                              const pdf::Bloc& droite) {
    QList<pdf::Case> cases{{pdf::texte(libelle, pdf::Style{.taille = 8 * k}), pdf::Largeur::naturelle()},
                           {pdf::espace(ecart), pdf::Largeur::fixe(ecart)},
                           {valeur, pdf::Largeur::part()}};
    // Without a right-hand block the row has three cells and the value's share runs to the edge.
    if (droite) cases << pdf::Case{droite, pdf::Largeur::naturelle()};
    return pdf::ligne(cases, {.vertical = pdf::AlignementVertical::Bas});
}

}  // namespace ticketpdf
