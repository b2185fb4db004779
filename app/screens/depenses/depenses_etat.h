#pragma once
// The rules of the expenses screen and of its entry dialog, without a window: the period and
// filters, the totals over the list in memory, the footer and dialog texts, the PDF groupings (Date
// and Description exclude each other), the hidden PDF columns in the order they were hidden, who may
// delete a row, and what the entry flow offers a user; the dialog's choices and checks.

#include "models/depense.h"
#include "screens/depenses/depenses_pdf.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class SessionUtilisateur;

namespace depensesecran {

inline const QString kDf = QStringLiteral("dd/MM/yyyy");
inline const QString kDfH = QStringLiteral("dd/MM/yyyy HH:mm");
inline const QString kClePreference = QStringLiteral("depenses_colonnes_pdf_masquees");

// What "Nouvelle depense" leads to for this user.
struct Saisie {
    bool bouton = false;                                // "Nouvelle depense" enabled: sub-right 106 or 107
    bool caisse = false;                                // 106 and a register
    bool comptable = false;                             // 107
    bool ouvre() const { return caisse || comptable; }  // else the register-required refusal
};
Saisie saisiePour(const SessionUtilisateur& session);

}  // namespace depensesecran

class DepensesEtat {
public:
    // The period runs from the first day of the month of `maintenant` to that day.
    explicit DepensesEtat(const QDateTime& maintenant);

    QDate du, au;
    QString type = QStringLiteral("tous");
    std::optional<QString> categorie;
    QString recherche;
    QList<Depense> depenses;
    bool chargement = false;
    depensespdf::Regroupement regroupement;

    Montant totalCaisse() const { return depensespdf::totalCaisse(depenses); }
    Montant totalComptable() const { return depensespdf::totalComptable(depenses); }
    Montant total() const { return totalCaisse() + totalComptable(); }
    QString texteNombre() const;   // "3 depense(s)"
    QString textePeriode() const;  // "Periode : 01/03/2026 -> 15/03/2026"
    QString texteImpression() const;
    static QString texteSuppression(const Depense& d);

    void cocherDate(bool oui);
    void cocherDescription(bool oui);
    void cocherCategorie(bool oui) { regroupement.categorie = oui; }
    // Clears the groupings, the category filter and the search.
    void reinitialiser();

    const QStringList& masquees() const { return masquees_; }
    void definirMasquees(const QStringList& cles);
    void definirColonneVisible(const QString& cle, bool visible);

    depensespdf::ListeDepenses listePdf(const QDateTime& imprimeLe) const;

private:
    QStringList masquees_;
};

// The entry dialog's state: the type and modes offered, the group and description choices, the
// checks of "Enregistrer".
class SaisieDepenseEtat {
public:
    SaisieDepenseEtat(bool caisseAutorisee, bool comptableAutorisee, bool mobile, bool carte);

    static inline const QString kAutre = QStringLiteral("__autre__");

    // (label, value) pairs in their order.
    QList<std::pair<QString, QString>> types() const;
    QList<std::pair<QString, QString>> modes() const;

    QString type;
    QString mode = QStringLiteral("especes");
    std::optional<QString> groupe;
    std::optional<QString> entree;  // the chosen description entry, kAutre for "Autres..."
    QString description;

    // Each choice of a group clears the entry and the description.
    void choisirGroupe(const std::optional<QString>& g);
    void choisirEntree(const QString& e);
    QStringList entreesDuGroupe() const;  // with "Autres..." last
    bool precision() const { return entree == kAutre; }

    // The field's message, empty when it passes.
    QString erreurDescription() const;
    static QString erreurMontant(const QString& texte);
    // The amount typed: digits only, grouping left out.
    static Montant montant(const QString& texte);
    bool typePermis() const;

private:
    bool caisse_, comptable_, mobile_, carte_;
};
