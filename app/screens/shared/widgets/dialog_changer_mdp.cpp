/*
 * Asks for the old password and the new one twice, checks them on the spot, then has the session
 * change the password while the dialog stays open. The function returns as soon as the dialog is
 * open, so the rest runs in lambdas that hold their own copies of the field pointers. A click on
 * "Modifier" marks the three fields, stops if one has an error, and otherwise starts the call
 * through `tache::lancer`. The reply gives the buttons back, then closes the dialog with 1 or
 * leaves it open under an error message. "Annuler" closes it with 0.
 */
#include "screens/shared/widgets/dialog_changer_mdp.h"

#include "core/theme/app_theme.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/icones.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/tache.h"
#include "screens/shared/session_shell.h"

#include <QAction>
#include <QApplication>
#include <QStyle>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct Champ {
    QLineEdit* edit;
    QLabel* erreur;
};

// Adds the field and, directly under it, its hidden error label. The label's object name is
// derived from the field's: "ancien" gives "ancien_erreur".
Champ creerChamp(QWidget* parent, QVBoxLayout* l, const QString& libelle, const QString& nom) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(nom);
    e->setPlaceholderText(libelle);
    e->setEchoMode(QLineEdit::Password);
    e->addAction(icones::icone(icones::cadenas, RoleCouleur::texteSecondaire), QLineEdit::LeadingPosition);
    auto* err = new QLabel(parent);
    err->setObjectName(nom + QStringLiteral("_erreur"));
    err->setProperty("role", "erreurChamp");
    err->hide();
    l->addWidget(e);
    l->addWidget(err);
    return {e, err};
}

// An empty message clears the mark and a non-empty one sets it, so one call serves both ways. Qt
// does not re-evaluate style rules when a dynamic property changes; without the unpolish and
// polish pair the field would keep its former look.
void marquer(const Champ& c, const QString& message) {
    c.erreur->setText(message);
    c.erreur->setVisible(!message.isEmpty());
    c.edit->setProperty("erreur", !message.isEmpty());
    c.edit->style()->unpolish(c.edit);
    c.edit->style()->polish(c.edit);
}

}  // namespace

DialogueSuperpose* showDialogChangerMdp(QWidget* contexte, SessionShell& session, VarianteMdp variante) {
    // The menu bar variant keeps a fixed 380 pixels; the header variant lets the width follow its
    // context.
    const int largeur = variante == VarianteMdp::barreMenu ? 380 : responsiveDialogWidth(contexte, 380);
    auto* d = new DialogueSuperpose(contexte, largeur);
    d->setObjectName(QStringLiteral("DialogChangerMdp"));
    d->definirTitre(icones::cadenas, QStringLiteral("Changer mon mot de passe"));
    QWidget* carte = d->carte();
    auto* l = d->contenu();
    l->setSpacing(6);
    const Champ ancien = creerChamp(carte, l, QStringLiteral("Ancien mot de passe"), QStringLiteral("ancien"));
    const Champ nouveau = creerChamp(carte, l, QStringLiteral("Nouveau mot de passe"), QStringLiteral("nouveau"));
    const Champ confirme =
        creerChamp(carte, l, QStringLiteral("Confirmer le nouveau mot de passe"), QStringLiteral("confirmation"));

    // One visibility flag for the two new-password fields.
    auto visible = std::make_shared<bool>(false);
    // Both eye actions are listed before any is connected, because each click handler takes a copy
    // of the full list to update both icons.
    QList<QAction*> yeux;
    auto appliquer = [=]() {
        for (QLineEdit* e : {nouveau.edit, confirme.edit})
            e->setEchoMode(*visible ? QLineEdit::Normal : QLineEdit::Password);
    };
    for (QLineEdit* e : {nouveau.edit, confirme.edit}) {
        QAction* a =
            e->addAction(icones::icone(icones::oeil, RoleCouleur::texteSecondaire), QLineEdit::TrailingPosition);
        a->setObjectName(QStringLiteral("oeil"));
        yeux << a;
    }
    // Either eye flips the one shared flag, so the two new-password fields show or hide together
    // and their icons agree. The old password stays masked throughout.
    for (QAction* a : yeux)
        QObject::connect(a, &QAction::triggered, d, [=] {
            *visible = !*visible;
            appliquer();
            for (QAction* b : yeux)
                b->setIcon(icones::icone(*visible ? icones::oeilBarre : icones::oeil, RoleCouleur::texteSecondaire));
        });

    auto* annuler = new QPushButton(QStringLiteral("Annuler"), carte);
    annuler->setProperty("variante", "texte");
    auto* modifier = new QPushButton(QStringLiteral("Modifier"), carte);
    modifier->setObjectName(QStringLiteral("modifier"));
    modifier->setProperty("variante", "rempli");
    modifier->setMinimumWidth(110);
    d->ajouterAction(annuler);
    d->ajouterAction(modifier);

    QObject::connect(annuler, &QPushButton::clicked, d, [d] {
        // Focus leaves the field first and the close waits for the next turn of the event loop, so
        // the focus change is handled while the dialog is still open. With `d` as context, the
        // timer does nothing if the dialog is destroyed before it fires.
        if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
        QTimer::singleShot(0, d, [d] { d->fermer(0); });
    });

    // The lambdas keep a plain pointer to the session, so it must outlive the dialog and a call
    // still running.
    SessionShell* s = &session;
    // The success message appears on the window behind, after the dialog has closed; the QPointer
    // turns null if that window is destroyed meanwhile, and the message is then skipped.
    QPointer<QWidget> ctx(contexte ? contexte->window() : nullptr);
    QObject::connect(modifier, &QPushButton::clicked, d, [=] {
        const QString a = ancien.edit->text(), n = nouveau.edit->text(), c = confirme.edit->text();
        const QString ea = a.isEmpty() ? QStringLiteral("Requis") : QString();
        // The empty test comes before the length test, so an empty field reads "Requis" and "abc"
        // reads "Minimum 6 caractères". Six characters pass.
        const QString en = n.isEmpty()    ? QStringLiteral("Requis")
                           : n.size() < 6 ? QStringLiteral("Minimum 6 caractères")
                                          : QString();
        const QString ec = c.isEmpty() ? QStringLiteral("Requis")
                           : c != n    ? QStringLiteral("Les mots de passe ne correspondent pas")
                                       : QString();
        // All three fields are marked before the early return, which shows every error at once and
        // clears those corrected since the last click.
        marquer(ancien, ea);
        marquer(nouveau, en);
        marquer(confirme, ec);
        if (!ea.isEmpty() || !en.isEmpty() || !ec.isEmpty()) return;
        // Disabled until the reply arrives, so a second click cannot start another change.
        annuler->setEnabled(false);
        modifier->setEnabled(false);
        modifier->setText(QStringLiteral("…"));
        tache::lancer(
            d, [s, a, n] { return s->changerMotDePasse(a, n); },
            [=](tache::Issue<ResultatSession> r) {
                annuler->setEnabled(true);
                modifier->setEnabled(true);
                modifier->setText(QStringLiteral("Modifier"));
                // The user may have closed the dialog by other means during the call; the reply
                // then ends here without a message.
                if (d->estFerme()) return;
                // The variant's own word when the refusal gives no sentence.
                const QString repli = !r.ok() ? QStringLiteral("Le mot de passe n'a pas pu être changé.")
                                      : variante == VarianteMdp::barreMenu ? QStringLiteral("Erreur")
                                                                           : QStringLiteral("Échec de la modification");
                const std::optional<QString> echec = tache::echecResultat(r, repli);
                if (!echec) {
                    // Copied now because the closing lambda runs after this callback has returned
                    // and `r` is gone.
                    const QString message = r->message;
                    if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
                    QTimer::singleShot(0, d, [=] {
                        d->fermer(1);
                        // The header variant closes with 1 and shows no message of its own here.
                        if (variante == VarianteMdp::barreMenu && ctx)
                            BarreMessage::succes(ctx,
                                                 message.isEmpty() ? QStringLiteral("Mot de passe modifié") : message);
                    });
                    return;
                }
                BarreMessage::erreur(d, *echec);
            });
    });
    d->ouvrir();
    return d;
}
