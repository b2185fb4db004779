#pragma once
// Reads receipt-printer bytes back into what the paper shows: one line per line feed, each with the
// alignment in force, and its runs of text with their weight and size. Written from the printer's
// command set, not from our generator, so the two check each other. An unknown command fails the
// decoding (nothing the printer would misread goes unnoticed).

#include <QByteArray>
#include <QList>
#include <QString>

#include <ostream>

namespace testescpos {

enum class Alignement { gauche, centre, droite };
// GS ! n: width factor in the high nibble, height in the low one.
struct Taille {
    int largeur = 1;
    int hauteur = 1;
    bool operator==(const Taille&) const = default;
};
inline constexpr Taille normale{1, 1}, grande{2, 2}, hauteDouble{1, 2};

struct Segment {
    QString texte;
    bool gras = false;
    Taille taille{};
};

struct LigneDecodee {
    Alignement alignement = Alignement::gauche;
    QList<Segment> segments;

    QString texte() const {
        QString t;
        for (const Segment& s : segments) t += s.texte;
        return t;
    }
    // The style of the first run that prints something.
    const Segment* premier() const {
        for (const Segment& s : segments)
            if (!s.texte.trimmed().isEmpty()) return &s;
        return nullptr;
    }
    bool gras() const { return premier() && premier()->gras; }
    Taille taille() const { return premier() ? premier()->taille : Taille{}; }
    // Characters the line takes on paper.
    int largeurImprimee() const {
        int n = 0;
        for (const Segment& s : segments) n += int(s.texte.size()) * s.taille.largeur;
        return n;
    }
};

struct Ticket {
    QList<LigneDecodee> lignes;
    int resets = 0;
    int tableCodes = -1;
    int coupes = 0;
    int impulsionsTiroir = 0;
    bool coupeEnDernier = false;  // nothing but the cut after the last line
    QString erreur;               // set when a byte sequence was not understood

    QStringList textes() const {
        QStringList r;
        for (const LigneDecodee& l : lignes) r << l.texte();
        return r;
    }
    // The index of the first line whose text contains `morceau`, or -1.
    qsizetype indice(const QString& morceau) const {
        for (qsizetype i = 0; i < lignes.size(); ++i)
            if (lignes[i].texte().contains(morceau)) return i;
        return -1;
    }
    // The texts of all lines joined by single spaces contain `morceau` (a text the paper folded).
    bool contient(const QString& morceau) const { return textes().join(u' ').simplified().contains(morceau); }
    // That line, or null.
    const LigneDecodee* chercher(const QString& morceau) const {
        const qsizetype i = indice(morceau);
        return i < 0 ? nullptr : &lignes[i];
    }
};

inline Ticket decoder(const QByteArray& o) {
    Ticket t;
    bool gras = false;
    Taille taille{};
    Alignement align = Alignement::gauche;
    LigneDecodee courante;
    auto ajouter = [&](char c) {
        // CP1252: Latin-1 but for 0x80-0x9F (the holes read as "?").
        static const char16_t haut[] = u"€?‚ƒ„…†‡ˆ‰Š‹Œ?Ž??‘’“”•–—˜™š›œ?žŸ";
        const uchar u = uchar(c);
        const QChar q = u >= 0x80 && u < 0xa0 ? QChar(haut[u - 0x80]) : QChar(u);
        if (courante.segments.isEmpty() || courante.segments.back().gras != gras ||
            !(courante.segments.back().taille == taille))
            courante.segments.push_back({QString(), gras, taille});
        courante.segments.back().texte += q;
    };
    qsizetype i = 0;
    auto octet = [&](qsizetype k) -> int { return k < o.size() ? uchar(o[k]) : -1; };
    while (i < o.size()) {
        const int b = uchar(o[i]);
        if (b == 0x0a) {
            courante.alignement = courante.segments.isEmpty() ? align : courante.alignement;
            t.lignes.push_back(courante);
            courante = {};
            courante.alignement = align;
            t.coupeEnDernier = false;
            ++i;
        } else if (b == 0x1b) {
            const int c = octet(i + 1);
            if (c == '@') {
                ++t.resets;
                gras = false;
                taille = {};
                align = Alignement::gauche;
                courante.alignement = align;
                i += 2;
            } else if (c == 't') {
                t.tableCodes = octet(i + 2);
                i += 3;
            } else if (c == 'E') {
                gras = (octet(i + 2) & 1) != 0;
                i += 3;
            } else if (c == 'a') {
                const int n = octet(i + 2);
                align = (n == 1 || n == '1')   ? Alignement::centre
                        : (n == 2 || n == '2') ? Alignement::droite
                                               : Alignement::gauche;
                // The printer takes the alignment at the start of a line only.
                if (courante.segments.isEmpty()) courante.alignement = align;
                i += 3;
            } else if (c == 'p') {
                ++t.impulsionsTiroir;
                i += 5;
            } else if (c == 'd') {
                for (int k = 0; k < octet(i + 2); ++k) t.lignes.push_back({align, {}});
                i += 3;
            } else {
                t.erreur = QStringLiteral("ESC %1 inconnu à l'octet %2").arg(c).arg(i);
                return t;
            }
        } else if (b == 0x1d) {
            const int c = octet(i + 1);
            if (c == '!') {
                const int n = octet(i + 2);
                taille = {((n >> 4) & 7) + 1, (n & 7) + 1};
                i += 3;
            } else if (c == 'V') {
                ++t.coupes;
                t.coupeEnDernier = true;
                i += 3;
            } else {
                t.erreur = QStringLiteral("GS %1 inconnu à l'octet %2").arg(c).arg(i);
                return t;
            }
        } else if (b < 0x20) {
            t.erreur = QStringLiteral("octet de commande %1 inconnu à l'octet %2").arg(b).arg(i);
            return t;
        } else {
            if (courante.segments.isEmpty()) courante.alignement = align;
            ajouter(o[i]);
            ++i;
        }
    }
    if (!courante.segments.isEmpty()) t.lignes.push_back(courante);
    return t;
}

inline std::ostream& operator<<(std::ostream& os, const Ticket& t) {
    for (const LigneDecodee& l : t.lignes) {
        const char* a = l.alignement == Alignement::centre ? "C" : l.alignement == Alignement::droite ? "D" : "G";
        os << a << (l.gras() ? "B" : " ") << l.taille().largeur << l.taille().hauteur << " |" << l.texte().toStdString()
           << "|\n";
    }
    return os;
}

}  // namespace testescpos
