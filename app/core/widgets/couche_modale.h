#pragma once
// What the application's modal overlays (the centred dialog, the bottom sheet) share: they cover the
// calling window with a dimmed backdrop and follow its size, keep Tab inside their surface, close once
// (a tap on the backdrop or Escape while `fermableDehors` holds, or `fermer`), hand the keyboard back
// to the widget that had it and delete themselves (a reusable one stays, hidden, for its next opening).
// Callers keep a QPointer and react to `ferme`.

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class CoucheModale : public QWidget {
    Q_OBJECT
public:
    ~CoucheModale() override;

    void definirFermableDehors(bool oui) { fermableDehors_ = oui; }

    void ouvrir();
    // Closes (once) with a result, then deletes itself; a reusable overlay only hides.
    void fermer(int resultat = 0);
    // For an overlay opened again and again (the till's payment): building it costs more than showing
    // it, so it is kept once closed, its widgets styled and laid out.
    void definirReutilisable(bool oui) { reutilisable_ = oui; }
    bool reutilisable() const { return reutilisable_; }
    // A closed reusable overlay goes back in reserve: ouvrir() shows it again.
    void reprendre();
    bool estFerme() const { return ferme_; }
    // Styles and lays the overlay out while hidden, for a dialog that is wanted at once later:
    // ouvrir() then only shows it. Until then it is not one of the open overlays.
    void tenirPret();
    bool enReserve() const { return enReserve_; }
    // For an overlay that changes often (a payment being typed): what lies beneath is drawn once under
    // the veil, just after the overlay shows, so that a change in the overlay repaints only itself, never
    // the screens beneath; what changes beneath shows once it closes. An overlay opened as another one
    // closes, in the same turn of the event loop, takes that one's picture at once.
    void definirFondFige(bool oui) { fondFige_ = oui; }
    bool fondFige() const { return !fond_.isNull(); }

Q_SIGNALS:
    void ferme(int resultat);

protected:
    // The overlay covers contexte->window(); the subclass builds its surface and hands it over.
    explicit CoucheModale(QWidget* contexte);
    void definirSurface(QWidget* surface) { surface_ = surface; }
    // Sizes and moves the surface once the overlay covers the window again.
    virtual void placerSurface() = 0;
    void placer();

    // The overlays of one kind open over a window, topmost first.
    template <class T>
    static QList<T*> ouvertesDe(QWidget* fenetre) {
        QList<T*> r;
        if (!fenetre) return r;
        for (auto* c : fenetre->findChildren<T*>(QString(), Qt::FindDirectChildrenOnly))
            if (!c->estFerme() && !c->enReserve()) r.prepend(c);
        return r;
    }

    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    bool focusNextPrevChild(bool suivant) override;

private:
    QList<QWidget*> chaineFocus() const;
    void figerFond();
    void refigerFond();

    QWidget* surface_ = nullptr;
    bool fermableDehors_ = true;
    bool ferme_ = false;
    bool enReserve_ = false;
    bool fondFige_ = false;
    bool reutilisable_ = false;
    QPixmap fond_;
    QPointer<QWidget> focusAvant_;
};
