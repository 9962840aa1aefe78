"""Every picture the game loads: its path and how it is drawn (sizes come from sizes.txt)."""
import backdrops
import howto
import icon
import menus
import panels


def _catalogue():
    c = {}

    def add(p, fn):
        assert p not in c, "picture listed twice: " + p
        c[p] = fn

    # The desktop window's icon.
    add("icon.png", icon.app_icon)
    # Play scene.
    add("back/gback.png", backdrops.gback)
    add("back/back1.png", backdrops.strip_play)
    add("back/field.png", backdrops.field)
    add("back/Itijiteisi.png", lambda d: menus.pause_button(d, False))
    add("back/Itijiteisi_push.png", lambda d: menus.pause_button(d, True))
    add("back/BG_Mask.png", backdrops.mask)
    add("back/StageClear/StageClear.png", panels.clear_banner)
    add("back/StageClear/Back_Stageclear.png", backdrops.clear_backdrop)
    add("back/StageClear/Scoreback.png", panels.score_plate)
    add("back/StageClear/Star0.png", lambda d: menus.big_star(d, False))
    add("back/StageClear/Star1.png", lambda d: menus.big_star(d, True))
    for kind in ("Stop", "twitter", "Next"):
        add("back/StageClear/Button_%s.png" % kind, lambda d, k=kind: menus.panel_button(d, k, False))
        add("back/StageClear/Button_%s_Push.png" % kind, lambda d, k=kind: menus.panel_button(d, k, True))
    add("back/Window.png", panels.pause_window)
    add("back/b_gback.png", lambda d: menus.back_to_game(d, False))
    add("back/b_gback_p.png", lambda d: menus.back_to_game(d, True))
    add("back/b_hint.png", lambda d: menus.hint_button(d, False))
    add("back/b_hint_p.png", lambda d: menus.hint_button(d, True))
    add("back/Review/Review_Window.png", panels.review_window)
    add("back/Review/Review_Kondo.png", lambda d: menus.review_button(d, "later", False))
    add("back/Review/Review_Kondo_Push.png", lambda d: menus.review_button(d, "later", True))
    add("back/Review/Review_Neko.png", lambda d: menus.review_button(d, "now", False))
    add("back/Review/Review_neko_Push.png", lambda d: menus.review_button(d, "now", True))
    # Title and level selection.
    add("back/Title/Tback.png", backdrops.title_back)
    add("back/Title/back0.png", backdrops.strip_title)
    add("back/Title/twitter.png", lambda d: menus.share_round(d, False))
    add("back/Title/twitter_white.png", lambda d: menus.share_round(d, True))
    add("back/Title/music.png", lambda d: menus.music_round(d, False))
    add("back/Title/music_no.png", lambda d: menus.music_round(d, True))
    add("back/Sinsaku.png", menus.new_badge)
    for name, direction in (("Hidari", -1), ("Migi", 1)):
        add("back/Gamesetumei/%s.png" % name, lambda d, k=direction: menus.arrow_round(d, k, False))
        add("back/Gamesetumei/%s_p.png" % name, lambda d, k=direction: menus.arrow_round(d, k, True))
    add("back/Gamesetumei/Tojiru.png", lambda d: menus.close_round(d, False))
    add("back/Gamesetumei/Tojiru_p.png", lambda d: menus.close_round(d, True))
    add("back/Stage/Level_Back.png", backdrops.level_back)
    add("back/Stage/back3.png", backdrops.strip_level)
    add("back/Stage/Stage0.png", lambda d: menus.level_plate(d, False))
    add("back/Stage/Stage1.png", lambda d: menus.level_plate(d, True))
    add("back/Stage/SStar0.png", lambda d: menus.small_star(d, False))
    add("back/Stage/SStar1.png", lambda d: menus.small_star(d, True))
    add("back/Stage/Back.png", lambda d: menus.paging(d, -1, False))
    add("back/Stage/Back_Mask.png", lambda d: menus.paging(d, -1, True))
    add("back/Stage/Next.png", lambda d: menus.paging(d, 1, False))
    add("back/Stage/Next_Mask.png", lambda d: menus.paging(d, 1, True))

    # Language variants: 0 Japanese, 1 every other language.
    for lang in (0, 1):
        add("back/Noren%d.png" % lang, lambda d, l=lang: backdrops.noren(d, l))
        for reason in (1, 2):
            add("back/StageClear/Notcleared%d%d.png" % (lang, reason),
                lambda d, l=lang, r=reason: panels.not_cleared(d, l, r))
        for stem, pressed in (("retry", False), ("retry_p", True)):
            add("back/StageClear/%s%d.png" % (stem, lang), lambda d, l=lang, p=pressed: menus.labelled(
                d, 180, 70, "orange", menus.retry_label(l), p, menus.icon_retry))
        for stem, pressed in (("gotitle", False), ("gotitle_p", True)):
            add("back/StageClear/%s%d.png" % (stem, lang), lambda d, l=lang, p=pressed: menus.labelled(
                d, 180, 70, "blue", menus.title_label(l), p, menus.icon_home))
        for stem, pressed in (("Retry", False), ("Retry_Push", True)):
            add("back/%s%d.png" % (stem, lang), lambda d, l=lang, p=pressed: menus.labelled(
                d, 280, 80, "orange", "やりなおす" if l == 0 else "RETRY", p, menus.icon_retry, 32))
        for stem, pressed in (("Giveup", False), ("Giveup_Push", True)):
            add("back/%s%d.png" % (stem, lang), lambda d, l=lang, p=pressed: menus.labelled(
                d, 280, 80, "indigo", "あきらめる" if l == 0 else "GIVE UP", p, menus.icon_home, 32))
        for stem, pressed in (("Start", False), ("Start_Push", True)):
            add("back/Title/%s%d.png" % (stem, lang), lambda d, l=lang, p=pressed: menus.start_button(d, l, p))
        for stem, pressed in (("Game", False), ("Game_Push", True)):
            add("back/Title/%s%d.png" % (stem, lang), lambda d, l=lang, p=pressed: menus.labelled(
                d, 200, 80, "green", "ほかのゲーム" if l == 0 else "MORE GAMES", p, size=28, shift=12))
        for stem, pressed in (("Howto", False), ("Howto_Push", True)):
            add("back/Title/%s%d.png" % (stem, lang), lambda d, l=lang, p=pressed: menus.labelled(
                d, 200, 80, "blue", "あそびかた" if l == 0 else "HOW TO PLAY", p, size=28))
        add("back/Title/Tname%d.png" % lang, lambda d, l=lang: panels.title_name(d, l))
        add("back/Stage/Lock%d.png" % lang, lambda d, l=lang: panels.lock_sign(d, l))
        add("back/Twitter%d.png" % lang, lambda d, l=lang: panels.share_picture(d, l))
    # How-to-play pages: 0 Japanese, 1 English, 2 Chinese.
    for lang in (0, 1, 2):
        for page in (1, 2, 3, 4):
            add("back/Gamesetumei/%d%d.png" % (lang, page), lambda d, l=lang, p=page: howto.howto_page(d, l, p))
    return c


PICTURES = _catalogue()
