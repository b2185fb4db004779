#include "platform/escpos/generateur_escpos.h"

#include <algorithm>

namespace escpos {

namespace {

constexpr int kUnitesGrille = 12;

int largeurCaractere(Taille t) { return t == Taille::double_ ? 2 : 1; }

// Cuts `texte` into pieces of at most `n` characters, at a space when one is near enough.
QStringList decouper(const QString& texte, int n) {
    QStringList r;
    if (n <= 0) return {texte};
    QString reste = texte;
    while (reste.size() > n) {
        int coupe = int(reste.lastIndexOf(QLatin1Char(' '), n));
        if (coupe <= 0) coupe = n;
        r << reste.left(coupe);
        reste = reste.mid(coupe);
        if (reste.startsWith(QLatin1Char(' '))) reste.remove(0, 1);
    }
    r << reste;
    return r;
}

// A control character is a command to the printer (ESC p opens the drawer, GS V cuts): a space; a
// character the table lacks: one "?". Both taken before folding, so the widths count what prints.
QString sansControles(const QString& t) {
    QString r;
    r.reserve(t.size());
    for (const char32_t u : t.toUcs4()) {
        if (u < 0x20 || u == 0x7f)
            r += QLatin1Char(' ');
        else if (u == U'\u2019' || u == U'\u00b4' || u == U'\u00bb' || u == U'\u2022' ||
                 GenerateurEscPos::octetCp1252(u))
            r += QString::fromUcs4(&u, 1);
        else
            r += QLatin1Char('?');
    }
    return r;
}

QString aligner(const QString& t, int n, Alignement a) {
    const int vide = std::max(0, n - int(t.size()));
    switch (a) {
        case Alignement::gauche:
            return t + QString(vide, QLatin1Char(' '));
        case Alignement::droite:
            return QString(vide, QLatin1Char(' ')) + t;
        case Alignement::centre:
            return QString(vide / 2, QLatin1Char(' ')) + t + QString(vide - vide / 2, QLatin1Char(' '));
    }
    return t;
}

}  // namespace

GenerateurEscPos::GenerateurEscPos(int caracteresParLigne) : largeur_(caracteresParLigne) {}

int GenerateurEscPos::largeurPour(const QString& formatPapier) { return formatPapier == u"58" ? 32 : 48; }

QList<int> GenerateurEscPos::largeursColonnes(const QList<int>& unites) const {
    QList<int> r;
    int cumul = 0, debut = 0;
    for (int u : unites) {
        cumul += u;
        const int fin = largeur_ * std::min(cumul, kUnitesGrille) / kUnitesGrille;
        r << fin - debut;
        debut = fin;
    }
    return r;
}

char GenerateurEscPos::octetCp1252(char32_t u) {
    if (u < 0x80 || (u >= 0xa0 && u <= 0xff)) return char(u);
    // The printable characters of 0x80-0x9F; the five holes of the table stay unprintable.
    static constexpr char16_t kHaut[32] = {u'\u20ac', 0,         u'\u201a', u'\u0192', u'\u201e', u'\u2026', u'\u2020',
                                           u'\u2021', u'\u02c6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', 0,
                                           u'\u017d', 0,         0,         u'\u2018', u'\u2019', u'\u201c', u'\u201d',
                                           u'\u2022', u'\u2013', u'\u2014', u'\u02dc', u'\u2122', u'\u0161', u'\u203a',
                                           u'\u0153', 0,         u'\u017e', u'\u0178'};
    if (u > 0xff && u <= 0xffff)
        for (int i = 0; i < 32; ++i)
            if (kHaut[i] == u) return char(0x80 + i);
    return 0;
}

QByteArray GenerateurEscPos::encoder(const QString& texte) {
    QByteArray r;
    r.reserve(texte.size());
    // Whole code points, so that a character beyond U+FFFF is one "?", not two.
    for (char32_t u : texte.toUcs4()) {
        // A control byte in a text would be a command to the printer: it prints as a space.
        if (u < 0x20 || u == 0x7f)
            u = U' ';
        else if (u == U'\u2019' || u == U'\u00b4')
            u = U'\'';
        else if (u == U'\u00bb')
            u = U'"';
        else if (u == U'\u2022')
            u = U'.';
        // A character the table lacks (an emoji in a name) prints as "?", as on the customer display:
        // the receipt still prints.
        const char o = octetCp1252(u);
        if (o == 0 && u != 0) {
            r.append('?');
            continue;
        }
        r.append(o);
    }
    return r;
}

void GenerateurEscPos::appliquerGras(bool gras) {
    if (gras == gras_) return;
    sortie_.append("\x1b\x45", 2).append(char(gras ? 1 : 0));
    gras_ = gras;
}

void GenerateurEscPos::appliquerTaille(Taille taille) {
    if (taille == taille_) return;
    const char n = taille == Taille::double_ ? 0x11 : taille == Taille::doubleHauteur ? 0x01 : 0x00;
    sortie_.append("\x1d\x21", 2).append(n);
    taille_ = taille;
}

void GenerateurEscPos::appliquerAlignement(Alignement alignement) {
    if (alignement == alignement_) return;
    const char n = alignement == Alignement::centre ? 1 : alignement == Alignement::droite ? 2 : 0;
    sortie_.append("\x1b\x61", 2).append(n);
    alignement_ = alignement;
}

void GenerateurEscPos::appliquer(bool gras, Taille taille, Alignement alignement) {
    appliquerAlignement(alignement);
    appliquerGras(gras);
    appliquerTaille(taille);
}

void GenerateurEscPos::initialiser() {
    sortie_.append(octets::reset);
    gras_ = false;
    taille_ = Taille::normale;
    alignement_ = Alignement::gauche;
    sortie_.append(octets::tableCp1252);
}

void GenerateurEscPos::texte(const QString& t, const Style& style) {
    // Folded at a space to the characters the size leaves, so that the printer never cuts a word; a
    // line break of the text (notes typed on several lines) starts a line of its own.
    QStringList lignes;
    for (QString paragraphe : t.split(QLatin1Char('\n'))) {
        if (paragraphe.endsWith(QLatin1Char('\r'))) paragraphe.chop(1);
        lignes << decouper(sansControles(paragraphe), largeur_ / largeurCaractere(style.taille));
    }
    QList<QByteArray> o;
    for (const QString& l : lignes) o << encoder(l);  // before any byte, so a failure leaves no half line
    appliquer(style.gras, style.taille, style.alignement);
    for (const QByteArray& l : o) sortie_.append(l).append('\n');
}

void GenerateurEscPos::regle() {
    appliquer(false, Taille::normale, Alignement::gauche);
    sortie_.append(QByteArray(largeur_, '-')).append('\n');
}

void GenerateurEscPos::ligneColonnes(const QList<Colonne>& colonnes) {
    QList<int> unites;
    for (const Colonne& c : colonnes) unites << c.unites;
    const QList<int> largeurs = largeursColonnes(unites);

    QList<QStringList> morceaux;
    qsizetype lignes = 1;
    for (qsizetype i = 0; i < colonnes.size(); ++i) {
        const int n = largeurs[i] / largeurCaractere(colonnes[i].taille);
        morceaux << decouper(sansControles(colonnes[i].texte), n);
        lignes = std::max(lignes, morceaux.back().size());
    }
    QList<QByteArray> encodes;
    for (qsizetype l = 0; l < lignes; ++l) {
        for (qsizetype i = 0; i < colonnes.size(); ++i) {
            const int n = largeurs[i] / largeurCaractere(colonnes[i].taille);
            encodes << encoder(aligner(morceaux[i].value(l), n, colonnes[i].alignement));
        }
    }
    appliquerAlignement(Alignement::gauche);
    qsizetype k = 0;
    for (qsizetype l = 0; l < lignes; ++l) {
        for (qsizetype i = 0; i < colonnes.size(); ++i) {
            appliquerGras(colonnes[i].gras);
            appliquerTaille(colonnes[i].taille);
            sortie_.append(encodes[k++]);
        }
        sortie_.append('\n');
    }
}

void GenerateurEscPos::avance(int lignes) {
    for (int i = 0; i < lignes; ++i) sortie_.append('\n');
}

void GenerateurEscPos::terminer(bool coupe) {
    avance(3);
    if (coupe) {
        avance(5);
        sortie_.append(octets::coupe);
    }
}

}  // namespace escpos
