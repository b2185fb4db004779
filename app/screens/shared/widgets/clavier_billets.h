#pragma once
// The keypad of the payment dialogs: digits, "000", backspace and "Effacer le montant" on the left, a
// button per banknote and per coin of the currency on the right (pictures drawn in code). It writes
// into the amount field that last took the focus among the fields it follows, or the first followed
// field when none did; a field losing the focus stays the target. After each write it signals `saisie`
// so that the dialog recalculates what depends on that field.
//
//   auto* clavier = new ClavierBillets(this);
//   clavier->suivre(montantRecu);   // the default target
//   clavier->suivre(especes);
//   connect(clavier, &ClavierBillets::saisie, this, [this](QLineEdit* c) { recalculer(c); });

#include <QList>
#include <QWidget>

class QLineEdit;

class ClavierBillets : public QWidget {
    Q_OBJECT
public:
    // The currency's notes and coins, largest first.
    struct Coupures {
        QList<qint64> billets{10000, 5000, 2000, 1000};
        QList<qint64> pieces{500, 200, 100, 50, 25};
    };

    explicit ClavierBillets(QWidget* parent = nullptr);
    ClavierBillets(Coupures coupures, QWidget* parent = nullptr);

    // Follows a field: focusing it makes it the target. The first one followed is the default target.
    void suivre(QLineEdit* champ);
    // Chooses the target by hand (nullptr: back to the default).
    void setChampCible(QLineEdit* champ);
    QLineEdit* champCible() const;
    const Coupures& coupures() const { return coupures_; }

    // What the keys do to the target, as the buttons run them.
    void taperChiffre(const QString& touche);
    void effacerDernierChiffre();
    void effacer();
    void ajouterBillet(qint64 valeur);

    // The same rules on a field's text, for whoever needs them without a keypad. Results are grouped
    // by three like every amount field; an amount that overflows reads as 0.
    static QString apresChiffre(const QString& texte, const QString& touche);
    static QString apresEffacement(const QString& texte);
    static QString apresBillet(const QString& texte, qint64 valeur);
    static QString formater(qint64 montant);

signals:
    void saisie(QLineEdit* champ);

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    void ecrire(const QString& texte);
    QWidget* construireClavier();
    QWidget* construireCoupures();

    Coupures coupures_;
    QList<QLineEdit*> suivis_;
    QLineEdit* cible_ = nullptr;
};
