/*
 * Builds the correction dialog and runs its single submission. The constructor lays out the
 * fields, connects both the button and the Enter key to _submit, and opens the dialog itself.
 * _submit checks the quantity, then the reason, locks the form and passes both values to
 * onValider_ with a callback that closes the dialog.
 */
#include "screens/stock/form_correction_stock.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/largeur_dialogue.h"
#include "screens/shared/widgets/dialogues_stock.h"
#include "screens/shared/stock_regles.h"
#include "platform/montant.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

FormCorrectionStock::FormCorrectionStock(QWidget* contexte, StockProduit produit, QString origine,
                                         double quantiteActuelle, ValiderCorrection onValider)
    : DialogueSuperpose(contexte, responsiveDialogWidth(contexte, 340)),
      produit_(std::move(produit)),
      origine_(std::move(origine)),
      onValider_(std::move(onValider)) {
    setObjectName(QStringLiteral("FormCorrectionStock"));
    // Only the exact text "magasin" selects the warehouse title; any other origin is shown as the
    // shop.
    titre_ = QStringLiteral("Corriger le stock (%1)")
                 .arg(origine_ == QLatin1String("magasin") ? QStringLiteral("Magasin") : QStringLiteral("Boutique"));
    definirTitre(icones::crayon, titre_);
    const QString courante = stockecran::fmtQ(quantiteActuelle);

    auto* info = new QFrame(carte());
    info->setObjectName(QStringLiteral("infoProduit"));
    auto* h = new QHBoxLayout(info);
    h->setContentsMargins(10, 10, 10, 10);
    h->setSpacing(8);
    auto* icone = new QLabel(info);
    icones::poser(icone, icones::inventaire, RoleCouleur::texteSecondaire, 20);
    h->addWidget(icone);
    auto* nom = new QLabel(produit_.nom, info);
    apparence::texte(nom, 0, 600);
    nom->setWordWrap(true);
    h->addWidget(nom, 1);
    actuel_ = new QLabel(QStringLiteral("Actuel : ") +
                             stockecran::quantiteEtUnite(Quantite::depuisDouble(quantiteActuelle), produit_.unite),
                         info);
    actuel_->setObjectName(QStringLiteral("actuel"));
    h->addWidget(actuel_);
    contenu()->addWidget(info);
    // Tops up the layout's own spacing to a gap of 12 pixels: with a spacing of 8, this adds 4.
    contenu()->addSpacing(12 - contenu()->spacing());

    qte_ = new QLineEdit(courante, carte());
    qte_->setObjectName(QStringLiteral("nouvelleQuantite"));
    qte_->setPlaceholderText(QStringLiteral("Nouvelle quantité *"));
    qte_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    contenu()->addWidget(qte_);
    motif_ = new QPlainTextEdit(carte());
    motif_->setObjectName(QStringLiteral("motifCorrection"));
    motif_->setPlaceholderText(QStringLiteral("Motif de la correction *"));
    // Tab leaves the field instead of inserting a tab character into the reason.
    motif_->setTabChangesFocus(true);
    // Room for two lines of text plus 24 pixels: a line spacing of 16 gives a height of 56.
    motif_->setFixedHeight(2 * motif_->fontMetrics().lineSpacing() + 24);
    contenu()->addWidget(motif_);
    erreur_ = new QLabel(carte());
    erreur_->setObjectName(QStringLiteral("erreurCorrection"));
    erreur_->setProperty("role", "erreurChamp");
    erreur_->hide();
    contenu()->addWidget(erreur_);

    auto* annuler = new QPushButton(QStringLiteral("Annuler"), carte());
    annuler->setProperty("variante", "texte");
    enregistrer_ = new QPushButton(QStringLiteral("Enregistrer"), carte());
    enregistrer_->setObjectName(QStringLiteral("enregistrerCorrection"));
    // The ring is a child of the button, outside any layout, so _submit has to centre it by hand.
    anneau_ = new Indicateur(RoleCouleur::surAccent, 16, enregistrer_);
    anneau_->hide();
    ajouterAction(annuler);
    ajouterAction(enregistrer_);
    connect(annuler, &QPushButton::clicked, this, [this] { fermer(0); });
    connect(enregistrer_, &QPushButton::clicked, this, &FormCorrectionStock::_submit);
    connect(qte_, &QLineEdit::returnPressed, this, &FormCorrectionStock::_submit);
    ouvrir();
    // Focus with everything selected lets the user type the new quantity straight over the current
    // one.
    qte_->setFocus(Qt::OtherFocusReason);
    qte_->selectAll();
}

// isHidden reports only an explicit hide(), so the message can still be read when the dialog
// itself is not on screen.
QString FormCorrectionStock::texteErreur() const { return erreur_->isHidden() ? QString() : erreur_->text(); }

QString FormCorrectionStock::texteActuel() const { return actuel_->text(); }

void FormCorrectionStock::_submit() {
    // Disabling the button does not stop Enter in the quantity field, so this flag is what
    // prevents a second submission.
    if (saving_) return;
    const std::optional<double> q = lireReel(qte_->text().trimmed());
    // Zero is accepted, since a stock can be corrected to empty. Unreadable text and negative
    // numbers are refused.
    if (!q || *q < 0) {
        erreur_->setText(QStringLiteral("Quantité invalide"));
        erreur_->show();
        return;
    }
    // Trimmed first, so a reason made only of spaces or line breaks counts as missing.
    const QString motif = motif_->toPlainText().trimmed();
    if (motif.isEmpty()) {
        erreur_->setText(QStringLiteral("Le motif est obligatoire"));
        erreur_->show();
        return;
    }
    saving_ = true;
    erreur_->hide();
    enregistrer_->setEnabled(false);
    // Centred now rather than in the constructor, because the button gets its final size only once
    // the dialog is laid out.
    anneau_->move((enregistrer_->width() - anneau_->width()) / 2, (enregistrer_->height() - anneau_->height()) / 2);
    anneau_->show();
    // The completion callback may run after the dialog was closed or destroyed. The QPointer
    // covers destruction, and estFerme avoids closing twice.
    QPointer<FormCorrectionStock> garde(this);
    onValider_(*q, motif, [garde] {
        if (garde && !garde->estFerme()) garde->fermer(1);
    });
}
