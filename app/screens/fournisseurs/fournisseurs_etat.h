#pragma once
// The rules of the supplier account screen, without widgets: the list's search, selection and
// counters, each row's subtitle, the supplier form's fields and what saving sends, and the reading of
// the payment and debt dialogs' inputs. The widgets only show these and hand them to the service.

#include "models/fournisseur.h"
#include "models/parametres.h"
#include "services/fournisseurs/fournisseur_service.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <variant>

// The outcome of a save handed to a dialog: ok, or the sentence to show (empty: the dialog's own).
struct IssueEnregistrement {
    bool ok = false;
    QString refus;
};

namespace fournisseursetat {

// The list of the supplier tab and its view state. A reload keeps the selection and the search.
class EtatFournisseurs {
public:
    void remplacer(QList<Fournisseur> fournisseurs) { fournisseurs_ = std::move(fournisseurs); }
    void definirRecherche(const QString& texte) { recherche_ = texte; }
    void selectionner(std::optional<qint64> id) { selection_ = id; }

    const QList<Fournisseur>& fournisseurs() const { return fournisseurs_; }
    const QString& recherche() const { return recherche_; }
    std::optional<qint64> selectionId() const { return selection_; }
    // The selected supplier, looked up in the whole list (a search never hides it).
    std::optional<Fournisseur> selectionne() const;
    // Name or telephone containing the search text, case aside; the text is not trimmed.
    QList<Fournisseur> filtres() const;
    // "2 fournisseurs", whatever the search.
    QString texteCompte() const;
    // Suppliers owed more than 0.
    int nombreEnDebit() const;

private:
    QList<Fournisseur> fournisseurs_;
    QString recherche_;
    std::optional<qint64> selection_;
};

// A row's subtitle: the debt (when above 0), "  •  ", the crates held "3 emb." (when above 0); the
// telephone only when both are exactly 0.
QString sousTitre(const Fournisseur& f);
// The first character of the name, upper-cased; "?" for an empty name.
QString initiale(const QString& nom);

// --- Supplier form

// The debt as typed: spaces dropped, a comma read as a point; "" is 0. Nothing when it is not a
// number ("1.500,5").
std::optional<Montant> lireDette(const QString& texte);
// A crate balance: a whole number, possibly negative; 0 when it is not one.
int lireSoldeEmballage(const QString& texte);
// The packaging types shown with a field: deliverable, and not pallets.
bool emballageAffiche(const Emballage& e);

class FormulaireFournisseur {
public:
    FormulaireFournisseur(std::optional<Fournisseur> fournisseur, QList<Emballage> emballages);

    bool estNouveau() const { return !fournisseur_; }
    const QList<Emballage>& emballages() const { return emballages_; }

    // The fields, as initialisation fills them.
    QString nom, telephone, email, adresse, notes, dette;
    QMap<qint64, QString> soldesEmballages;  // every packaging type of the list, shown or not

    // What saving sends, or the sentence that refuses it. A blank name gives nothing to send and no
    // sentence (the button does nothing).
    struct Refus {
        QString message;
    };
    std::variant<std::monostate, Refus, SaisieFournisseur> saisie() const;

private:
    std::optional<Fournisseur> fournisseur_;
    QList<Emballage> emballages_;
};

// --- Payment and debt dialogs

// A return quantity: a whole number of 1 or more, else 0.
int lireRetour(const QString& texte);
// The packaging rows of which the supplier still holds crates, in its order.
QList<FournisseurEmballage> emballagesDetenus(const Fournisseur& f);
// The returns typed against `emballagesDetenus` (packaging id → text), entries of 1 or more.
QList<RetourSaisi> retoursSaisis(const Fournisseur& f, const QMap<qint64, QString>& textes);
// Whether a payment goes to the service: an amount above 0, or crates handed back.
bool paiementAEnvoyer(const Montant& montant, const QList<RetourSaisi>& retours);
// A debt amount: digits, optionally a point and decimals; anything else is 0.
Montant lireMontantDebit(const QString& texte);

}  // namespace fournisseursetat
