/*
 * Holds the common form of the dialogs that record a movement on an advance: employee, type,
 * amount, date and a free text. Titles, object names and messages come from the caller's Textes,
 * and the permitted types from its TypesPermis. On saving, the form checks the input, asks the
 * derived class whether it refuses the amount and which write to perform, then runs that write in
 * a task. type_ and enregistrement_ drive the buttons throughout.
 */
#include "screens/personnel/dialog_mouvement_avance.h"

#include "core/widgets/apparence.h"
#include "core/widgets/icones.h"
#include "core/widgets/tache.h"
#include "screens/personnel/personnel_ui.h"
#include "screens/shared/widgets/champ_date.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "services/caisse/caisse_service.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// libelleEmploye lets each dialog word the employee's entry its own way, and it is called just
// here, while the list is filled. No virtual method is called, since the derived part does not
// exist yet.
DialogMouvementAvance::DialogMouvementAvance(QWidget* contexte, const AvancesSalaireService& service,
                                             const QList<Employe>& employes,
                                             const std::function<QString(const Employe&)>& libelleEmploye,
                                             personnelecran::TypesPermis permis, const QDate& aujourdhui,
                                             const Textes& textes)
    : DialogueSuperpose(contexte, personnelui::largeur(contexte, 480, 560)),
      service_(service),
      permis_(permis),
      textes_(textes),
      type_(permis.initial()) {
    setObjectName(textes_.nom);
    definirFermableDehors(false);
    definirTitre(icones::billets, textes_.titre);
    const QString& suffixe = textes_.suffixe;
    // From 400 pixels of width the dialog counts as wide; ligneTypeMontant() receives this to lay
    // out type and amount.
    const bool large = personnelui::largeur(contexte, 480, 560) >= 400;
    auto* form = new QWidget(carte());
    formulaire_ = new QVBoxLayout(form);
    formulaire_->setContentsMargins(0, 0, 0, 0);
    formulaire_->setSpacing(10);
    employe_ = new QComboBox(form);
    employe_->setObjectName(QStringLiteral("employe") + suffixe);
    // The employee's id travels as item data; _sauvegarder() reads it back, so labels may be alike
    // without harm.
    for (const Employe& e : employes) employe_->addItem(libelleEmploye(e), e.id);
    connect(employe_, &QComboBox::activated, this, [this](int) { actualiser(); });
    auto* bloc = new QWidget(form);
    // Kept as a member with its own small spacing, apart from the form's layout, so something can
    // be added right under the employee.
    blocEmploye_ = new QVBoxLayout(bloc);
    blocEmploye_->setContentsMargins(0, 0, 0, 0);
    blocEmploye_->setSpacing(2);
    blocEmploye_->addWidget(personnelui::champ(QStringLiteral("Salarié *"), employe_, bloc));
    formulaire_->addWidget(bloc);
    typeChoix_ = new QComboBox(form);
    typeChoix_->setObjectName(QStringLiteral("type") + suffixe);
    for (const auto& [libelle, valeur] : permis_.options(textes_.caisse, textes_.comptable))
        typeChoix_->addItem(libelle, valeur);
    // findData() gives -1 when the type is not among the options; max turns that into 0, the first
    // entry.
    typeChoix_->setCurrentIndex(std::max(0, typeChoix_->findData(type_)));
    connect(typeChoix_, &QComboBox::activated, this, [this](int i) {
        // The stored value is the item's data, not its label, which changes with the dialog's
        // Textes.
        type_ = typeChoix_->itemData(i).toString();
        actualiser();
    });
    montant_ = personnelui::champMontant(QStringLiteral("montant") + suffixe, form);
    QWidget* champType = personnelui::champ(QStringLiteral("Type *"), typeChoix_, form);
    // Also yields erreurMontant_, where _sauvegarder() shows the refusal.
    QWidget* champMontant = personnelui::champ(QStringLiteral("Montant *"), montant_, form, &erreurMontant_);
    personnelui::ligneTypeMontant(formulaire_, champType, champMontant, large);
    date_ = new ChampDate(QStringLiteral("Date *"), aujourdhui, form);
    // The day given by the caller is both the starting date and the last one offered, so a
    // movement is not dated ahead.
    date_->definirDernierJour(aujourdhui);
    formulaire_->addWidget(date_);
    texte_ = new QLineEdit(form);
    // The name derives from the placeholder: "Motif" gives "motif" followed by the suffix.
    texte_->setObjectName(textes_.texte.toLower() + suffixe);
    texte_->setPlaceholderText(textes_.texte);
    formulaire_->addWidget(texte_);
    contenu()->addWidget(form);

    annuler_ = new QPushButton(QStringLiteral("Annuler"), carte());
    annuler_->setObjectName(QStringLiteral("annuler") + suffixe);
    annuler_->setProperty("variante", "texte");
    connect(annuler_, &QPushButton::clicked, this, [this] { fermer(0); });
    enregistrer_ = miseenpage::bouton(
        QStringLiteral("Enregistrer"),
        {.nom = QStringLiteral("enregistrer") + suffixe, .variante = "rempli", .glyphe = icones::disquette}, carte());
    connect(enregistrer_, &QPushButton::clicked, this, &DialogMouvementAvance::_sauvegarder);
    ajouterAction(annuler_);
    ajouterAction(enregistrer_);
}

// Brings the buttons in line with the state, and runs again when the employee or type changes and
// around each save. Saving needs a permitted type and no write under way; cancelling is blocked
// while one runs.
void DialogMouvementAvance::actualiser() {
    enregistrer_->setEnabled(!enregistrement_ && permis_.permet(type_));
    enregistrer_->setText(enregistrement_ ? QStringLiteral("Enregistrement...") : QStringLiteral("Enregistrer"));
    annuler_->setEnabled(!enregistrement_);
}

void DialogMouvementAvance::_sauvegarder() {
    // Checked again here, so the rule holds even if the call does not come from the enabled
    // button.
    if (enregistrement_ || !permis_.permet(type_)) return;
    const Montant montant = Montant::lireChiffres(montant_->text());
    // The derived class judges the amount; no sentence means it is accepted.
    const std::optional<QString> refus = refusMontant(montant);
    // Written on each attempt, so the refusal of an earlier one disappears once the amount is
    // accepted.
    erreurMontant_->setText(refus.value_or(QString()));
    erreurMontant_->setVisible(refus.has_value());
    // With an empty employee list the index is -1 and there is nobody to write for.
    if (refus || employe_->currentIndex() < 0) return;
    enregistrement_ = true;
    actualiser();
    // Obtained before the task starts, while the derived dialog's fields can still be read. The
    // values below are copied for the same reason: the task touches no widget.
    const Ecriture ecrire = ecriture();
    const AvancesSalaireService s = service_;
    const qint64 employe = employe_->currentData().toLongLong();
    const QString type = type_;
    const QDate date = date_->date();
    const QString texte = texte_->text().trimmed();
    const Textes t = textes_;
    tache::lancer(
        this, [ecrire, s, employe, montant, type, date, texte] { ecrire(s, employe, montant, type, date, texte); },
        [this, t](const tache::Issue<std::monostate>& r) {
            // On success enregistrement_ stays true, so the buttons remain disabled and the same
            // movement cannot be sent twice; whoever receives the signal takes over.
            if (r.ok()) return void(emit enregistre());
            // After a failure the form is usable again with its input intact, before the message
            // is shown.
            enregistrement_ = false;
            actualiser();
            // A write the service declined has the dialog's own sentence.
            personnelui::avertir(
                this, tache::titreEchec(r),
                r.echec.est<MouvementAvanceRefuseException>()
                    ? t.refus
                    : tache::texteEchec(r, QStringLiteral("Erreur lors de l'enregistrement"), t.perdu));
        });
}
