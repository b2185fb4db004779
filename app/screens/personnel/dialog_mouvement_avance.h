#pragma once
// The form an advance or a repayment is written from: the employee, the type among those the session
// may write, the amount, the day (today at the latest), a free text; "Annuler" and "Enregistrer". The
// write runs in the background with the form held; a refusal is shown over the form, which stays open
// with what was typed. Each dialog gives its texts, its amount check, its write and its own fields.

#include "core/widgets/dialogue_superpose.h"
#include "screens/personnel/avances_salaire_etat.h"
#include "services/personnel/avances_salaire_service.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class ChampDate;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class DialogMouvementAvance : public DialogueSuperpose {
    Q_OBJECT
public:
    QComboBox* choixEmploye() const { return employe_; }
    QComboBox* choixType() const { return typeChoix_; }
    QLineEdit* champMontant() const { return montant_; }
    ChampDate* champDate() const { return date_; }
    QLineEdit* champTexte() const { return texte_; }
    QLabel* erreurMontant() const { return erreurMontant_; }
    QPushButton* boutonEnregistrer() const { return enregistrer_; }
    const QString& type() const { return type_; }
    bool enregistrement() const { return enregistrement_; }

signals:
    void enregistre();

protected:
    struct Textes {
        QString nom;  // the dialog's object name
        QString titre;
        QString suffixe;  // ends the fields' object names: "employe" + suffixe, ...
        QString caisse;   // the labels of the two types
        QString comptable;
        QString texte;  // the free text's placeholder; in lower case it begins the field's object name
        QString refus;  // the sentence of a write the service declined
        QString perdu;  // what a failed write did not record
    };
    // What the service writes, on the background thread, from the employee's id, the amount, the type,
    // the day and the trimmed free text.
    using Ecriture = std::function<void(const AvancesSalaireService&, qint64, Montant, const QString&, const QDate&,
                                        const QString&)>;

    DialogMouvementAvance(QWidget* contexte, const AvancesSalaireService& service, const QList<Employe>& employes,
                          const std::function<QString(const Employe&)>& libelleEmploye,
                          personnelecran::TypesPermis permis, const QDate& aujourdhui, const Textes& textes);

    // The form's column, and the block of the employee's field (what goes under it stays close to it).
    QVBoxLayout* formulaire() const { return formulaire_; }
    QVBoxLayout* blocEmploye() const { return blocEmploye_; }

    // The buttons follow the write; a dialog that shows more refreshes that too, then calls this one.
    virtual void actualiser();
    // The amount's refusal under its field, none when it may be written.
    virtual std::optional<QString> refusMontant(const Montant& montant) const = 0;
    // Read on the click, once the form is accepted.
    virtual Ecriture ecriture() const = 0;

private:
    void _sauvegarder();

    AvancesSalaireService service_;
    personnelecran::TypesPermis permis_;
    Textes textes_;
    QString type_;
    bool enregistrement_ = false;
    QVBoxLayout* formulaire_ = nullptr;
    QVBoxLayout* blocEmploye_ = nullptr;
    QComboBox* employe_ = nullptr;
    QComboBox* typeChoix_ = nullptr;
    QLineEdit* montant_ = nullptr;
    QLabel* erreurMontant_ = nullptr;
    ChampDate* date_ = nullptr;
    QLineEdit* texte_ = nullptr;
    QPushButton* annuler_ = nullptr;
    QPushButton* enregistrer_ = nullptr;
};
