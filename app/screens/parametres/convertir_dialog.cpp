/*
 * Runs the bottom sheet that moves a waiter account to another role. The constructor fills the
 * drop-downs from the lists it receives, and the choisir methods keep each stored choice and its
 * drop-down in step, whether the choice comes from a tap or from a caller. convertir() checks the
 * register rule, hands the choices to the callback given at construction and shows a wait. The
 * answer then closes the sheet with 1 or makes it ready for another try.
 */
#include "screens/parametres/convertir_dialog.h"

#include "core/widgets/indicateur.h"
#include "screens/parametres/catalogue_permissions.h"
#include "screens/parametres/composants_parametres.h"
#include "services/commun/droits_session.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace pu = parametres_ui;

ConvertirDialog::ConvertirDialog(QWidget* contexte, QList<Utilisateur> serveurs, QList<Caisse> caisses,
                                 Convertir convertir)
    : FeuilleBas(contexte, 0.70, Hauteur::auPlus),
      listeServeurs_(std::move(serveurs)),
      listeCaisses_(std::move(caisses)),
      convertir_(std::move(convertir)) {
    setObjectName(QStringLiteral("ConvertirDialog"));
    definirTitre(QStringLiteral("Convertir un serveur"));
    auto* v = contenu();
    v->addWidget(
        pu::note(QStringLiteral("Le compte garde le même identifiant, mot de passe et historique — seuls le rôle et "
                                "les permissions changent."),
                 panneau(), 12));
    serveurs_ = new ChampListe(QStringLiteral("Serveur à convertir *"), panneau());
    serveurs_->setObjectName(QStringLiteral("serveur"));
    // One row is added per entry and in the same order, so a row number is also an index in
    // listeServeurs_; choisirServeur() and convertir() rely on that.
    for (const Utilisateur& u : listeServeurs_)
        serveurs_->liste()->addItem(QStringLiteral("%1 (%2)").arg(u.nomComplet(), u.login), u.id);
    serveurs_->liste()->setCurrentIndex(0);
    roles_ = new ChampListe(QStringLiteral("Nouveau rôle *"), panneau());
    roles_->setObjectName(QStringLiteral("role"));
    for (RoleUtilisateur r : permissions::rolesProposes())
        roles_->liste()->addItem(permissions::libelleRole(r), int(r));
    roles_->liste()->setCurrentIndex(roles_->liste()->findData(int(role_)));
    caisses_ = new ChampListe(QStringLiteral("Caisse"), panneau());
    caisses_->setObjectName(QStringLiteral("caisse"));
    // Inactive registers are skipped, so here a row number is not an index in listeCaisses_: with
    // A inactive and B active, B is row 0 but entry 1. The id stored with the row identifies the
    // register instead.
    for (const Caisse& c : listeCaisses_)
        if (c.actif) caisses_->liste()->addItem(c.nom, c.id);
    // QComboBox selects the first item added to an empty box; going back to -1 keeps the display
    // in agreement with caisse_, which starts empty, and makes the user choose.
    caisses_->liste()->setCurrentIndex(-1);
    erreur_ = new QLabel(panneau());
    erreur_->setObjectName(QStringLiteral("erreurConversion"));
    erreur_->setProperty("role", "erreurChamp");
    erreur_->hide();
    v->addWidget(serveurs_);
    v->addWidget(roles_);
    v->addWidget(caisses_);
    v->addWidget(erreur_);
    v->addStretch(1);

    // activated is emitted for a user's choice and not for setCurrentIndex(), so the choisir
    // methods can set the index without calling themselves again.
    connect(serveurs_->liste(), &QComboBox::activated, this, &ConvertirDialog::choisirServeur);
    connect(roles_->liste(), &QComboBox::activated, this, [this](int i) {
        if (i >= 0) choisirRole(RoleUtilisateur(roles_->liste()->itemData(i).toInt()));
    });
    connect(caisses_->liste(), &QComboBox::activated, this, [this](int i) {
        if (i >= 0) choisirCaisse(caisses_->liste()->itemData(i).toLongLong());
    });

    auto* annuler = new QPushButton(QStringLiteral("Annuler"), panneau());
    annuler->setProperty("variante", "texte");
    valider_ = new QPushButton(QStringLiteral("Convertir"), panneau());
    valider_->setObjectName(QStringLiteral("convertir"));
    valider_->setProperty("variante", "rempli");
    valider_->setMinimumWidth(130);
    pu::attenteBouton(valider_)->setObjectName(QStringLiteral("attente"));
    actions()->addWidget(annuler);
    actions()->addWidget(valider_);
    connect(annuler, &QPushButton::clicked, this, [this] { fermer(0); });
    connect(valider_, &QPushButton::clicked, this, &ConvertirDialog::convertir);
    // Applies the default role once, so that the register field's visibility is right before the
    // first tap.
    choisirRole(role_);
}

void ConvertirDialog::choisirServeur(int index) {
    if (index < 0 || index >= listeServeurs_.size()) return;
    serveur_ = index;
    serveurs_->liste()->setCurrentIndex(index);
}

void ConvertirDialog::choisirRole(RoleUtilisateur role) {
    role_ = role;
    roles_->liste()->setCurrentIndex(roles_->liste()->findData(int(role)));
    // Whoever the new role lets sell may be given a register; only a cashier must have one.
    caisses_->setVisible(role == RoleUtilisateur::caissier ||
                         permissions::permissionsDefautRole(role).contains(codeDroit(Droit::venteEncaisser)));
    if (role != RoleUtilisateur::caissier) caisses_->definirErreur(QString());
}

void ConvertirDialog::choisirCaisse(std::optional<qint64> id) {
    caisse_ = id;
    caisses_->liste()->setCurrentIndex(id ? caisses_->liste()->findData(*id) : -1);
    if (id) caisses_->definirErreur(QString());
}

void ConvertirDialog::convertir() {
    // A second click while an answer is awaited must not start another conversion.
    if (conversion_) return;
    if (role_ == RoleUtilisateur::caissier &&
        !caisses_->definirErreur(caisse_ ? QString() : QStringLiteral("Caisse requise pour un caissier")))
        return;
    // Set before the callback runs, so an answer given at once, inside the call, finds the waiting
    // state in place and can undo it.
    conversion_ = true;
    erreur_->hide();
    auto* attente = valider_->findChild<Indicateur*>(QStringLiteral("attente"));
    pu::montrerAttente(valider_, attente);
    QPointer<ConvertirDialog> garde(this);
    convertir_(listeServeurs_.value(serveur_), role_, caisse_, permissions::permissionsDefautRole(role_),
               [garde, attente](bool ok) {
                   // The answer may come after the sheet was closed or destroyed. The raw attente
                   // pointer belongs to the confirm button, so it may be used only once this test
                   // has passed.
                   if (!garde || garde->estFerme()) return;
                   if (ok) return garde->fermer(1);
                   garde->conversion_ = false;
                   pu::cacherAttente(garde->valider_, attente, QStringLiteral("Convertir"));
                   garde->erreur_->setText(QStringLiteral("Erreur lors de la conversion."));
                   garde->erreur_->show();
               });
}
