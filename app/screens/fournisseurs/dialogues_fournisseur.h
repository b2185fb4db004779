#pragma once
// The dialogs of the supplier account screen: the supplier form, the payment (with crates handed back)
// and the debt, the supplier's informations and its movement history. None writes itself: each is
// given the operation that saves through the screen and shows only its yes/no (or id) outcome; the
// history reads through the service on a worker.

#include "core/widgets/dialogue_superpose.h"
#include "screens/fournisseurs/fournisseurs_etat.h"

#include <QMap>

#include <functional>
#include <optional>

namespace listeperiode {
class EchecLecture;
}
class Indicateur;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace fournisseursui {

// A primary button whose label gives way to a small progress ring while it is busy.
class BoutonOccupe {
public:
    BoutonOccupe(QPushButton* bouton);
    void definirOccupe(bool oui);

private:
    QPushButton* bouton_;
    QString libelle_;
    Indicateur* anneau_;
};

}  // namespace fournisseursui

class FormFournisseur : public DialogueSuperpose {
    Q_OBJECT
public:
    // `enregistrer` saves the form's values and calls back with the id, or nothing and the sentence of a
    // refusal.
    using Enregistrer =
        std::function<void(const SaisieFournisseur&, std::function<void(std::optional<qint64>, QString refus)>)>;
    FormFournisseur(QWidget* contexte, std::optional<Fournisseur> fournisseur, QList<Emballage> emballages,
                    Enregistrer enregistrer);

    void _submit();
    bool occupe() const { return occupe_; }
    QLineEdit* champ(const QString& nom) const;
    QLineEdit* champEmballage(qint64 emballageId) const { return _embCtrl.value(emballageId); }
    QPushButton* boutonPrincipal() const { return principal_; }

private:
    fournisseursetat::FormulaireFournisseur etat_;
    Enregistrer enregistrer_;
    QMap<QString, QLineEdit*> champs_;
    QPlainTextEdit* notes_ = nullptr;
    QMap<qint64, QLineEdit*> _embCtrl;
    QPushButton* principal_ = nullptr;
    std::optional<fournisseursui::BoutonOccupe> occupation_;
    bool occupe_ = false;
};

class DialogPaiementFournisseur : public DialogueSuperpose {
    Q_OBJECT
public:
    using Enregistrer = std::function<void(Montant, const QString& motif, const QList<RetourSaisi>&,
                                           std::function<void(IssueEnregistrement)>)>;
    DialogPaiementFournisseur(QWidget* contexte, Fournisseur fournisseur, Enregistrer onSave);

    void _submit();
    bool occupe() const { return occupe_; }
    QLineEdit* champMontant() const { return montant_; }
    QLineEdit* champMotif() const { return motif_; }
    QLineEdit* champRetour(qint64 emballageId) const { return _embCtrl.value(emballageId); }
    QPushButton* boutonPrincipal() const { return principal_; }

private:
    Fournisseur fournisseur_;
    Enregistrer onSave_;
    QLineEdit* montant_ = nullptr;
    QLineEdit* motif_ = nullptr;
    QMap<qint64, QLineEdit*> _embCtrl;
    QPushButton* principal_ = nullptr;
    std::optional<fournisseursui::BoutonOccupe> occupation_;
    bool occupe_ = false;
};

class DialogDebitFournisseur : public DialogueSuperpose {
    Q_OBJECT
public:
    using Enregistrer = std::function<void(Montant, const QString& motif, std::function<void(IssueEnregistrement)>)>;
    DialogDebitFournisseur(QWidget* contexte, Enregistrer onSave);

    void _submit();
    bool occupe() const { return occupe_; }
    QLineEdit* champMontant() const { return montant_; }
    QLineEdit* champMotif() const { return motif_; }
    QPushButton* boutonPrincipal() const { return principal_; }

private:
    Enregistrer onSave_;
    QLineEdit* montant_ = nullptr;
    QLineEdit* motif_ = nullptr;
    QPushButton* principal_ = nullptr;
    std::optional<fournisseursui::BoutonOccupe> occupation_;
    bool occupe_ = false;
};

class DialogInformationsFournisseur : public DialogueSuperpose {
    Q_OBJECT
public:
    DialogInformationsFournisseur(QWidget* contexte, const Fournisseur& fournisseur);
};

class DialogHistoriqueFournisseur : public DialogueSuperpose {
    Q_OBJECT
public:
    // `lire` runs on a worker.
    DialogHistoriqueFournisseur(QWidget* contexte, const Fournisseur& fournisseur,
                                std::function<QList<FournisseurTransaction>()> lire);
    bool chargement() const { return chargement_; }
    int lignes() const { return lignes_; }

private:
    void lireHistorique();
    void afficher(const QList<FournisseurTransaction>& rows);
    std::function<QList<FournisseurTransaction>()> lire_;
    listeperiode::EchecLecture* echec_ = nullptr;
    QStackedWidget* pile_ = nullptr;
    QWidget* liste_ = nullptr;
    bool chargement_ = true;
    int lignes_ = 0;
};
