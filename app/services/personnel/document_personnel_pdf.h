#pragma once
// The frame every personnel document is laid out in. The one-page A4/A5 document: shop header (logo
// when the shop prints it on documents), title, information block, the amount table in two columns,
// the lines under it and the two signatures at the foot. The roll ticket, 58 or 80 mm wide and of a
// fixed height per kind: shop header, number and date, body lines, amount line, footer and the
// Code 128 of the number. Both stay on one page: long texts are cut with "…" rather than continued.

#include "models/parametres.h"
#include "platform/montant.h"
#include "platform/pdf/blocs.h"
#include "platform/pdf/format_page.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace documentpersonnel {

// --- A4/A5 document ---

// A5 when the invoice format is exactly "A5", else A4; portrait, 20 points on every side.
pdf::FormatPage formatDocument(const ConfigCave& config);

struct LigneInfo {
    LigneInfo(QString g, QString d = {}, bool enGras = false)
        : gauche(std::move(g)), droite(std::move(d)), gras(enGras) {}
    QString gauche;
    QString droite;  // at the right edge when not empty
    bool gras = false;
};

struct RangMontant {
    enum class Genre { ordinaire, total, deduction };
    RangMontant(QString l, QString m, Genre g = Genre::ordinaire)
        : libelle(std::move(l)), montant(std::move(m)), genre(g) {}
    QString libelle;
    QString montant;  // the amount as printed
    Genre genre = Genre::ordinaire;
};

struct LigneSous {
    QString texte;
    double ecartAvant = 8;
};

struct ContenuDocument {
    QString module;  // starts the logo's diagnostic lines
    QString titre;
    QList<LigneInfo> infos;
    QList<RangMontant> rangs;
    QList<LigneSous> sous;
    QString creeParNom;
    QString employeNom;
};

QByteArray genererDocument(const ContenuDocument& contenu, const ConfigCave& config);

// --- roll ticket ---

struct ParametresTicket {
    QString formatPapier;
    QString pied;
    QString police = QStringLiteral("arial");
    double margeHautMm = 1;
    double margeMm = 5;
    double taille = 8;
    double k() const { return taille / 8.0; }
};

// 58 mm for exactly "58", else 80 mm; `hauteur` points high; the top margin, and `margeMm` on the
// other three sides.
pdf::FormatPage formatTicket(const QString& formatPapier, double hauteur, double margeHautMm, double margeMm);

// The blocks of the ticket's body.
class CorpsTicket {
public:
    explicit CorpsTicket(double k) : k_(k) {}
    // A label, 6 points, then its value in bold filling the rest and wrapping; 3 points above and below.
    CorpsTicket& ligne(const QString& libelle, const QString& valeur);
    // 2 points, a 1-point rule in an 8-point band, 6 points.
    CorpsTicket& separateur();
    // The right-aligned amount line in bold 11k.
    CorpsTicket& ligneMontant(const QString& libelle, const QString& valeur);
    CorpsTicket& espace(double points);
    CorpsTicket& bloc(pdf::Bloc b);
    const QList<pdf::Bloc>& blocs() const { return blocs_; }

private:
    double k_;
    QList<pdf::Bloc> blocs_;
};

struct ContenuTicket {
    QString module;
    QString titre;
    qint64 numero = 0;
    QString date;  // the number line's date as printed
    double hauteur = 460;
    QList<pdf::Bloc> corps;
};

QByteArray genererTicket(const ContenuTicket& contenu, const ConfigCave& config, const ParametresTicket& p);

}  // namespace documentpersonnel
