<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="pl">
<context>
    <name>Actions</name>
    <message>
        <source>Symulacja klawiatury</source>
        <translation>Keystrokes</translation>
    </message>
    <message>
        <source>Symulacja myszy</source>
        <translation>Mouse action</translation>
    </message>
    <message>
        <source>Uruchomienie aplikacji</source>
        <translation>Launch program</translation>
    </message>
    <message>
        <source>Zmiana przełącznika</source>
        <translation>Switch change</translation>
    </message>
    <message>
        <source>Użycie funkcji</source>
        <translation>System function</translation>
    </message>
    <message>
        <source>Lewy przycisk myszy: naciśnięcie</source>
        <translation>Left button: press</translation>
    </message>
    <message>
        <source>Lewy przycisk myszy: puszczenie</source>
        <translation>Left button: release</translation>
    </message>
    <message>
        <source>Lewy przycisk myszy: kliknięcie</source>
        <translation>Left button: click</translation>
    </message>
    <message>
        <source>Środkowy przycisk myszy: naciśnięcie</source>
        <translation>Middle button: press</translation>
    </message>
    <message>
        <source>Środkowy przycisk myszy: puszczenie</source>
        <translation>Middle button: release</translation>
    </message>
    <message>
        <source>Środkowy przycisk myszy: kliknięcie</source>
        <translation>Middle button: click</translation>
    </message>
    <message>
        <source>Prawy przycisk myszy: naciśnięcie</source>
        <translation>Right button: press</translation>
    </message>
    <message>
        <source>Prawy przycisk myszy: puszczenie</source>
        <translation>Right button: release</translation>
    </message>
    <message>
        <source>Prawy przycisk myszy: kliknięcie</source>
        <translation>Right button: click</translation>
    </message>
    <message>
        <source>Pierwszy dodatkowy przycisk myszy: naciśnięcie</source>
        <translation>Extra button 1 (back): press</translation>
    </message>
    <message>
        <source>Pierwszy dodatkowy przycisk myszy: puszczenie</source>
        <translation>Extra button 1 (back): release</translation>
    </message>
    <message>
        <source>Pierwszy dodatkowy przycisk myszy: kliknięcie</source>
        <translation>Extra button 1 (back): click</translation>
    </message>
    <message>
        <source>Drugi dodatkowy przycisk myszy: naciśnięcie</source>
        <translation>Extra button 2 (forward): press</translation>
    </message>
    <message>
        <source>Drugi dodatkowy przycisk myszy: puszczenie</source>
        <translation>Extra button 2 (forward): release</translation>
    </message>
    <message>
        <source>Drugi dodatkowy przycisk myszy: kliknięcie</source>
        <translation>Extra button 2 (forward): click</translation>
    </message>
    <message>
        <source>Rolka w górę: dużo</source>
        <translation>Scroll up: large step</translation>
    </message>
    <message>
        <source>Rolka w górę: mało</source>
        <translation>Scroll up: small step</translation>
    </message>
    <message>
        <source>Rolka w dół: dużo</source>
        <translation>Scroll down: large step</translation>
    </message>
    <message>
        <source>Rolka w dół: mało</source>
        <translation>Scroll down: small step</translation>
    </message>
    <message>
        <source>Ruch myszą: N</source>
        <translation>Move pointer: up</translation>
    </message>
    <message>
        <source>Ruch myszą: NE</source>
        <translation>Move pointer: up and right</translation>
    </message>
    <message>
        <source>Ruch myszą: E</source>
        <translation>Move pointer: right</translation>
    </message>
    <message>
        <source>Ruch myszą: SE</source>
        <translation>Move pointer: down and right</translation>
    </message>
    <message>
        <source>Ruch myszą: S</source>
        <translation>Move pointer: down</translation>
    </message>
    <message>
        <source>Ruch myszą: SW</source>
        <translation>Move pointer: down and left</translation>
    </message>
    <message>
        <source>Ruch myszą: W</source>
        <translation>Move pointer: left</translation>
    </message>
    <message>
        <source>Ruch myszą: NW</source>
        <translation>Move pointer: up and left</translation>
    </message>
    <message>
        <source>Ciągły ruch myszą: N</source>
        <translation>Glide pointer: up</translation>
    </message>
    <message>
        <source>Ciągły ruch myszą: NE</source>
        <translation>Glide pointer: up and right</translation>
    </message>
    <message>
        <source>Ciągły ruch myszą: E</source>
        <translation>Glide pointer: right</translation>
    </message>
    <message>
        <source>Ciągły ruch myszą: SE</source>
        <translation>Glide pointer: down and right</translation>
    </message>
    <message>
        <source>Ciągły ruch myszą: S</source>
        <translation>Glide pointer: down</translation>
    </message>
    <message>
        <source>Ciągły ruch myszą: SW</source>
        <translation>Glide pointer: down and left</translation>
    </message>
    <message>
        <source>Ciągły ruch myszą: W</source>
        <translation>Glide pointer: left</translation>
    </message>
    <message>
        <source>Ciągły ruch myszą: NW</source>
        <translation>Glide pointer: up and left</translation>
    </message>
    <message>
        <source>Ciągły ruch myszą: zatrzymanie</source>
        <translation>Glide pointer: stop</translation>
    </message>
    <message>
        <source>Wszystkie</source>
        <translation>All</translation>
    </message>
    <message>
        <source>(Ustaw)</source>
        <translation>(set)</translation>
    </message>
    <message>
        <source>(Skasuj)</source>
        <translation>(reset)</translation>
    </message>
    <message>
        <source>(Zamień)</source>
        <translation>(toggle)</translation>
    </message>
    <message>
        <source>Pokazanie stanu przełączników</source>
        <translation>Show the switch states</translation>
    </message>
    <message>
        <source>Ponowne uruchomienie systemu</source>
        <translation>Restart the computer</translation>
    </message>
    <message>
        <source>Przełączenie aplikacji na następną</source>
        <translation>Switch to the next window (Alt+Tab)</translation>
    </message>
    <message>
        <source>Przełączenie aplikacji na poprzednią</source>
        <translation>Switch to the previous window (Alt+Shift+Tab)</translation>
    </message>
    <message>
        <source>Przełączenie wyświetlania komunikatów (OSD)</source>
        <translation>Turn the on-screen display (OSD) on or off</translation>
    </message>
    <message>
        <source>Wylogowanie użytkownika</source>
        <translation>Log out</translation>
    </message>
    <message>
        <source>Zamknięcie programu</source>
        <translation>Close the active window (Alt+F4)</translation>
    </message>
    <message>
        <source>Zamknięcie systemu</source>
        <translation>Shut down the computer</translation>
    </message>
    <message>
        <source>Zatrzymanie sprawdzania zdarzeń po następnym zdarzeniu</source>
        <translation>Stop checking events after the next one</translation>
    </message>
    <message>
        <source>Zatrzymanie sprawdzenia zdarzeń</source>
        <translation>Stop checking events</translation>
    </message>
</context>
<context>
    <name>KeyGroups</name>
    <message>
        <source>Przeglądarka internetowa</source>
        <translation>Web browser</translation>
    </message>
    <message>
        <source>Odtwarzacz multimedialny</source>
        <translation>Media player</translation>
    </message>
    <message>
        <source>OEM</source>
        <translation>Punctuation (OEM)</translation>
    </message>
    <message>
        <source>IME</source>
        <translation>Input method (IME)</translation>
    </message>
    <message>
        <source>Klawisze aplikacji</source>
        <translation>Launch keys</translation>
    </message>
    <message>
        <source>Klawisze dodatkowe</source>
        <translation>Other keys</translation>
    </message>
    <message>
        <source>Klawisze myszy</source>
        <translation>Mouse buttons</translation>
    </message>
    <message>
        <source>Klawisze specjalne</source>
        <translation>Modifier keys</translation>
    </message>
    <message>
        <source>Klawisze nawigacyjne</source>
        <translation>Navigation keys</translation>
    </message>
    <message>
        <source>Klawisze systemowe</source>
        <translation>System keys</translation>
    </message>
    <message>
        <source>Klawisze przełączające</source>
        <translation>Lock keys</translation>
    </message>
    <message>
        <source>Klawisze numeryczne</source>
        <translation>Numeric keypad</translation>
    </message>
    <message>
        <source>Klawisze funkcyjne</source>
        <translation>Function keys</translation>
    </message>
    <message>
        <source>Strzałki</source>
        <translation>Arrow keys</translation>
    </message>
    <message>
        <source>0 - 9</source>
        <translation>0 - 9</translation>
    </message>
    <message>
        <source>A - Z</source>
        <translation>A - Z</translation>
    </message>
</context>
<context>
    <name>KeyNames</name>
    <message>
        <source>Enter</source>
        <translation>Enter</translation>
    </message>
    <message>
        <source>Escape</source>
        <translation>Escape</translation>
    </message>
    <message>
        <source>Tab</source>
        <translation>Tab</translation>
    </message>
    <message>
        <source>Backspace</source>
        <translation>Backspace</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Space</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Execute</source>
        <translation>Execute</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Snapshot</source>
        <translation>Print Screen</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Dalej</source>
        <comment>Przeglądarka internetowa</comment>
        <translation>Forward</translation>
    </message>
    <message>
        <source>Wstecz</source>
        <comment>Przeglądarka internetowa</comment>
        <translation>Back</translation>
    </message>
    <message>
        <source>Stop</source>
        <comment>Przeglądarka internetowa</comment>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Odśwież</source>
        <comment>Przeglądarka internetowa</comment>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>Szukaj</source>
        <comment>Przeglądarka internetowa</comment>
        <translation>Search</translation>
    </message>
    <message>
        <source>Ulubione</source>
        <comment>Przeglądarka internetowa</comment>
        <translation>Favorites</translation>
    </message>
    <message>
        <source>Strona startowa</source>
        <comment>Przeglądarka internetowa</comment>
        <translation>Home page</translation>
    </message>
    <message>
        <source>Dalej</source>
        <comment>Odtwarzacz multimedialny</comment>
        <translation>Next track</translation>
    </message>
    <message>
        <source>Wstecz</source>
        <comment>Odtwarzacz multimedialny</comment>
        <translation>Previous track</translation>
    </message>
    <message>
        <source>Stop</source>
        <comment>Odtwarzacz multimedialny</comment>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Start</source>
        <comment>Odtwarzacz multimedialny</comment>
        <translation>Play/Pause</translation>
    </message>
    <message>
        <source>Wyciszenie</source>
        <comment>Odtwarzacz multimedialny</comment>
        <translation>Mute</translation>
    </message>
    <message>
        <source>Ciszej</source>
        <comment>Odtwarzacz multimedialny</comment>
        <translation>Volume down</translation>
    </message>
    <message>
        <source>Głośniej</source>
        <comment>Odtwarzacz multimedialny</comment>
        <translation>Volume up</translation>
    </message>
    <message>
        <source>Clear</source>
        <comment>OEM</comment>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Ogólnego przeznaczenia (;:)</source>
        <comment>OEM</comment>
        <translation>Layout key (;:)</translation>
    </message>
    <message>
        <source>Ogólnego przeznaczenia (/?)</source>
        <comment>OEM</comment>
        <translation>Layout key (/?)</translation>
    </message>
    <message>
        <source>Ogólnego przeznaczenia (`~)</source>
        <comment>OEM</comment>
        <translation>Layout key (`~)</translation>
    </message>
    <message>
        <source>Ogólnego przeznaczenia ([{)</source>
        <comment>OEM</comment>
        <translation>Layout key ([{)</translation>
    </message>
    <message>
        <source>Ogólnego przeznaczenia (\|)</source>
        <comment>OEM</comment>
        <translation>Layout key (\|)</translation>
    </message>
    <message>
        <source>Ogólnego przeznaczenia (]})</source>
        <comment>OEM</comment>
        <translation>Layout key (]})</translation>
    </message>
    <message>
        <source>Ogólnego przeznaczenia (&apos;&quot;)</source>
        <comment>OEM</comment>
        <translation>Layout key (&apos;&quot;)</translation>
    </message>
    <message>
        <source>Ogólnego przeznaczenia</source>
        <comment>OEM</comment>
        <translation>Layout key</translation>
    </message>
    <message>
        <source>Ogólnego przeznaczenia (&lt; lub /)</source>
        <comment>OEM</comment>
        <translation>Layout key (&lt; or /)</translation>
    </message>
    <message>
        <source>Międzynarodowy +</source>
        <comment>OEM</comment>
        <translation>Any layout: +</translation>
    </message>
    <message>
        <source>Międzynarodowy -</source>
        <comment>OEM</comment>
        <translation>Any layout: -</translation>
    </message>
    <message>
        <source>Międzynarodowy ,</source>
        <comment>OEM</comment>
        <translation>Any layout: ,</translation>
    </message>
    <message>
        <source>Międzynarodowy .</source>
        <comment>OEM</comment>
        <translation>Any layout: .</translation>
    </message>
    <message>
        <source>Kana</source>
        <comment>IME</comment>
        <translation>Kana</translation>
    </message>
    <message>
        <source>Hangul</source>
        <comment>IME</comment>
        <translation>Hangul</translation>
    </message>
    <message>
        <source>Junja</source>
        <comment>IME</comment>
        <translation>Junja</translation>
    </message>
    <message>
        <source>Final</source>
        <comment>IME</comment>
        <translation>Final</translation>
    </message>
    <message>
        <source>Hanja</source>
        <comment>IME</comment>
        <translation>Hanja</translation>
    </message>
    <message>
        <source>Kanji</source>
        <comment>IME</comment>
        <translation>Kanji</translation>
    </message>
    <message>
        <source>Konwertuj</source>
        <comment>IME</comment>
        <translation>Convert</translation>
    </message>
    <message>
        <source>Nie konwertuj</source>
        <comment>IME</comment>
        <translation>Nonconvert</translation>
    </message>
    <message>
        <source>Akceptuj</source>
        <comment>IME</comment>
        <translation>Accept</translation>
    </message>
    <message>
        <source>Zmień tryb</source>
        <comment>IME</comment>
        <translation>Mode change</translation>
    </message>
    <message>
        <source>Przetwórz</source>
        <comment>IME</comment>
        <translation>Process</translation>
    </message>
    <message>
        <source>Pakiet Unicode</source>
        <comment>IME</comment>
        <translation>Unicode packet</translation>
    </message>
    <message>
        <source>Klient poczty</source>
        <comment>Klawisze aplikacji</comment>
        <translation>Mail</translation>
    </message>
    <message>
        <source>Odtwarzacz multimedialny</source>
        <comment>Klawisze aplikacji</comment>
        <translation>Media player</translation>
    </message>
    <message>
        <source>Aplikacja 1</source>
        <comment>Klawisze aplikacji</comment>
        <translation>Application 1</translation>
    </message>
    <message>
        <source>Aplikacja 2</source>
        <comment>Klawisze aplikacji</comment>
        <translation>Application 2</translation>
    </message>
    <message>
        <source>Attn</source>
        <comment>Klawisze dodatkowe</comment>
        <translation>Attn</translation>
    </message>
    <message>
        <source>CrSel</source>
        <comment>Klawisze dodatkowe</comment>
        <translation>CrSel</translation>
    </message>
    <message>
        <source>ExSel</source>
        <comment>Klawisze dodatkowe</comment>
        <translation>ExSel</translation>
    </message>
    <message>
        <source>Erase EOF</source>
        <comment>Klawisze dodatkowe</comment>
        <translation>Erase EOF</translation>
    </message>
    <message>
        <source>Start</source>
        <comment>Klawisze dodatkowe</comment>
        <translation>Play</translation>
    </message>
    <message>
        <source>Powiększenie</source>
        <comment>Klawisze dodatkowe</comment>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Zarezerwowany (Noname)</source>
        <comment>Klawisze dodatkowe</comment>
        <translation>Reserved (Noname)</translation>
    </message>
    <message>
        <source>PA1</source>
        <comment>Klawisze dodatkowe</comment>
        <translation>PA1</translation>
    </message>
    <message>
        <source>Przycisk lewy</source>
        <comment>Klawisze myszy</comment>
        <translation>Left button</translation>
    </message>
    <message>
        <source>Przycisk prawy</source>
        <comment>Klawisze myszy</comment>
        <translation>Right button</translation>
    </message>
    <message>
        <source>Przycisk środkowy</source>
        <comment>Klawisze myszy</comment>
        <translation>Middle button</translation>
    </message>
    <message>
        <source>Przycisk dodatkowy 1</source>
        <comment>Klawisze myszy</comment>
        <translation>Extra button 1 (back)</translation>
    </message>
    <message>
        <source>Przycisk dodatkowy 2</source>
        <comment>Klawisze myszy</comment>
        <translation>Extra button 2 (forward)</translation>
    </message>
    <message>
        <source>Shift dowolny</source>
        <comment>Klawisze specjalne</comment>
        <translation>Shift (either)</translation>
    </message>
    <message>
        <source>Control dowolny</source>
        <comment>Klawisze specjalne</comment>
        <translation>Ctrl (either)</translation>
    </message>
    <message>
        <source>Alt dowolny</source>
        <comment>Klawisze specjalne</comment>
        <translation>Alt (either)</translation>
    </message>
    <message>
        <source>Shift lewy</source>
        <comment>Klawisze specjalne</comment>
        <translation>Left Shift</translation>
    </message>
    <message>
        <source>Control lewy</source>
        <comment>Klawisze specjalne</comment>
        <translation>Left Ctrl</translation>
    </message>
    <message>
        <source>Alt lewy</source>
        <comment>Klawisze specjalne</comment>
        <translation>Left Alt</translation>
    </message>
    <message>
        <source>Shift prawy</source>
        <comment>Klawisze specjalne</comment>
        <translation>Right Shift</translation>
    </message>
    <message>
        <source>Control prawy</source>
        <comment>Klawisze specjalne</comment>
        <translation>Right Ctrl</translation>
    </message>
    <message>
        <source>Alt prawy</source>
        <comment>Klawisze specjalne</comment>
        <translation>Right Alt (AltGr)</translation>
    </message>
    <message>
        <source>Page up</source>
        <comment>Klawisze nawigacyjne</comment>
        <translation>Page Up</translation>
    </message>
    <message>
        <source>Page down</source>
        <comment>Klawisze nawigacyjne</comment>
        <translation>Page Down</translation>
    </message>
    <message>
        <source>End</source>
        <comment>Klawisze nawigacyjne</comment>
        <translation>End</translation>
    </message>
    <message>
        <source>Home</source>
        <comment>Klawisze nawigacyjne</comment>
        <translation>Home</translation>
    </message>
    <message>
        <source>Insert</source>
        <comment>Klawisze nawigacyjne</comment>
        <translation>Insert</translation>
    </message>
    <message>
        <source>Delete</source>
        <comment>Klawisze nawigacyjne</comment>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Windows lewy</source>
        <comment>Klawisze systemowe</comment>
        <translation>Left Super (Windows)</translation>
    </message>
    <message>
        <source>Windows prawy</source>
        <comment>Klawisze systemowe</comment>
        <translation>Right Super (Windows)</translation>
    </message>
    <message>
        <source>Aplikacja</source>
        <comment>Klawisze systemowe</comment>
        <translation>Menu</translation>
    </message>
    <message>
        <source>Sleep</source>
        <comment>Klawisze systemowe</comment>
        <translation>Sleep</translation>
    </message>
    <message>
        <source>Num lock</source>
        <comment>Klawisze przełączające</comment>
        <translation>Num Lock</translation>
    </message>
    <message>
        <source>Scroll lock</source>
        <comment>Klawisze przełączające</comment>
        <translation>Scroll Lock</translation>
    </message>
    <message>
        <source>Caps lock</source>
        <comment>Klawisze przełączające</comment>
        <translation>Caps Lock</translation>
    </message>
    <message>
        <source>Numpad 0</source>
        <comment>Klawisze numeryczne</comment>
        <translation>Numpad 0</translation>
    </message>
    <message>
        <source>Numpad 1</source>
        <comment>Klawisze numeryczne</comment>
        <translation>Numpad 1</translation>
    </message>
    <message>
        <source>Numpad 2</source>
        <comment>Klawisze numeryczne</comment>
        <translation>Numpad 2</translation>
    </message>
    <message>
        <source>Numpad 3</source>
        <comment>Klawisze numeryczne</comment>
        <translation>Numpad 3</translation>
    </message>
    <message>
        <source>Numpad 4</source>
        <comment>Klawisze numeryczne</comment>
        <translation>Numpad 4</translation>
    </message>
    <message>
        <source>Numpad 5</source>
        <comment>Klawisze numeryczne</comment>
        <translation>Numpad 5</translation>
    </message>
    <message>
        <source>Numpad 6</source>
        <comment>Klawisze numeryczne</comment>
        <translation>Numpad 6</translation>
    </message>
    <message>
        <source>Numpad 7</source>
        <comment>Klawisze numeryczne</comment>
        <translation>Numpad 7</translation>
    </message>
    <message>
        <source>Numpad 8</source>
        <comment>Klawisze numeryczne</comment>
        <translation>Numpad 8</translation>
    </message>
    <message>
        <source>Numpad 9</source>
        <comment>Klawisze numeryczne</comment>
        <translation>Numpad 9</translation>
    </message>
    <message>
        <source>*</source>
        <comment>Klawisze numeryczne</comment>
        <translation>*</translation>
    </message>
    <message>
        <source>+</source>
        <comment>Klawisze numeryczne</comment>
        <translation>+</translation>
    </message>
    <message>
        <source>Separator</source>
        <comment>Klawisze numeryczne</comment>
        <translation>Separator</translation>
    </message>
    <message>
        <source> - </source>
        <comment>Klawisze numeryczne</comment>
        <translation> - </translation>
    </message>
    <message>
        <source>,</source>
        <comment>Klawisze numeryczne</comment>
        <translation>,</translation>
    </message>
    <message>
        <source>/</source>
        <comment>Klawisze numeryczne</comment>
        <translation>/</translation>
    </message>
    <message>
        <source>F1</source>
        <comment>Klawisze funkcyjne</comment>
        <translation>F1</translation>
    </message>
    <message>
        <source>F2</source>
        <comment>Klawisze funkcyjne</comment>
        <translation>F2</translation>
    </message>
    <message>
        <source>F3</source>
        <comment>Klawisze funkcyjne</comment>
        <translation>F3</translation>
    </message>
    <message>
        <source>F4</source>
        <comment>Klawisze funkcyjne</comment>
        <translation>F4</translation>
    </message>
    <message>
        <source>F5</source>
        <comment>Klawisze funkcyjne</comment>
        <translation>F5</translation>
    </message>
    <message>
        <source>F6</source>
        <comment>Klawisze funkcyjne</comment>
        <translation>F6</translation>
    </message>
    <message>
        <source>F7</source>
        <comment>Klawisze funkcyjne</comment>
        <translation>F7</translation>
    </message>
    <message>
        <source>F8</source>
        <comment>Klawisze funkcyjne</comment>
        <translation>F8</translation>
    </message>
    <message>
        <source>F9</source>
        <comment>Klawisze funkcyjne</comment>
        <translation>F9</translation>
    </message>
    <message>
        <source>F10</source>
        <comment>Klawisze funkcyjne</comment>
        <translation>F10</translation>
    </message>
    <message>
        <source>F11</source>
        <comment>Klawisze funkcyjne</comment>
        <translation>F11</translation>
    </message>
    <message>
        <source>F12</source>
        <comment>Klawisze funkcyjne</comment>
        <translation>F12</translation>
    </message>
    <message>
        <source>F13</source>
        <comment>Klawisze funkcyjne</comment>
        <translation>F13</translation>
    </message>
    <message>
        <source>F14</source>
        <comment>Klawisze funkcyjne</comment>
        <translation>F14</translation>
    </message>
    <message>
        <source>F15</source>
        <comment>Klawisze funkcyjne</comment>
        <translation>F15</translation>
    </message>
    <message>
        <source>F16</source>
        <comment>Klawisze funkcyjne</comment>
        <translation>F16</translation>
    </message>
    <message>
        <source>F17</source>
        <comment>Klawisze funkcyjne</comment>
        <translation>F17</translation>
    </message>
    <message>
        <source>F18</source>
        <comment>Klawisze funkcyjne</comment>
        <translation>F18</translation>
    </message>
    <message>
        <source>F19</source>
        <comment>Klawisze funkcyjne</comment>
        <translation>F19</translation>
    </message>
    <message>
        <source>F20</source>
        <comment>Klawisze funkcyjne</comment>
        <translation>F20</translation>
    </message>
    <message>
        <source>F21</source>
        <comment>Klawisze funkcyjne</comment>
        <translation>F21</translation>
    </message>
    <message>
        <source>F22</source>
        <comment>Klawisze funkcyjne</comment>
        <translation>F22</translation>
    </message>
    <message>
        <source>F23</source>
        <comment>Klawisze funkcyjne</comment>
        <translation>F23</translation>
    </message>
    <message>
        <source>F24</source>
        <comment>Klawisze funkcyjne</comment>
        <translation>F24</translation>
    </message>
    <message>
        <source>W lewo</source>
        <comment>Strzałki</comment>
        <translation>Left</translation>
    </message>
    <message>
        <source>W górę</source>
        <comment>Strzałki</comment>
        <translation>Up</translation>
    </message>
    <message>
        <source>W prawo</source>
        <comment>Strzałki</comment>
        <translation>Right</translation>
    </message>
    <message>
        <source>W dół</source>
        <comment>Strzałki</comment>
        <translation>Down</translation>
    </message>
    <message>
        <source>0</source>
        <comment>0 - 9</comment>
        <translation>0</translation>
    </message>
    <message>
        <source>1</source>
        <comment>0 - 9</comment>
        <translation>1</translation>
    </message>
    <message>
        <source>2</source>
        <comment>0 - 9</comment>
        <translation>2</translation>
    </message>
    <message>
        <source>3</source>
        <comment>0 - 9</comment>
        <translation>3</translation>
    </message>
    <message>
        <source>4</source>
        <comment>0 - 9</comment>
        <translation>4</translation>
    </message>
    <message>
        <source>5</source>
        <comment>0 - 9</comment>
        <translation>5</translation>
    </message>
    <message>
        <source>6</source>
        <comment>0 - 9</comment>
        <translation>6</translation>
    </message>
    <message>
        <source>7</source>
        <comment>0 - 9</comment>
        <translation>7</translation>
    </message>
    <message>
        <source>8</source>
        <comment>0 - 9</comment>
        <translation>8</translation>
    </message>
    <message>
        <source>9</source>
        <comment>0 - 9</comment>
        <translation>9</translation>
    </message>
    <message>
        <source>A</source>
        <comment>A - Z</comment>
        <translation>A</translation>
    </message>
    <message>
        <source>B</source>
        <comment>A - Z</comment>
        <translation>B</translation>
    </message>
    <message>
        <source>C</source>
        <comment>A - Z</comment>
        <translation>C</translation>
    </message>
    <message>
        <source>D</source>
        <comment>A - Z</comment>
        <translation>D</translation>
    </message>
    <message>
        <source>E</source>
        <comment>A - Z</comment>
        <translation>E</translation>
    </message>
    <message>
        <source>F</source>
        <comment>A - Z</comment>
        <translation>F</translation>
    </message>
    <message>
        <source>G</source>
        <comment>A - Z</comment>
        <translation>G</translation>
    </message>
    <message>
        <source>H</source>
        <comment>A - Z</comment>
        <translation>H</translation>
    </message>
    <message>
        <source>I</source>
        <comment>A - Z</comment>
        <translation>I</translation>
    </message>
    <message>
        <source>J</source>
        <comment>A - Z</comment>
        <translation>J</translation>
    </message>
    <message>
        <source>K</source>
        <comment>A - Z</comment>
        <translation>K</translation>
    </message>
    <message>
        <source>L</source>
        <comment>A - Z</comment>
        <translation>L</translation>
    </message>
    <message>
        <source>M</source>
        <comment>A - Z</comment>
        <translation>M</translation>
    </message>
    <message>
        <source>N</source>
        <comment>A - Z</comment>
        <translation>N</translation>
    </message>
    <message>
        <source>O</source>
        <comment>A - Z</comment>
        <translation>O</translation>
    </message>
    <message>
        <source>P</source>
        <comment>A - Z</comment>
        <translation>P</translation>
    </message>
    <message>
        <source>Q</source>
        <comment>A - Z</comment>
        <translation>Q</translation>
    </message>
    <message>
        <source>R</source>
        <comment>A - Z</comment>
        <translation>R</translation>
    </message>
    <message>
        <source>S</source>
        <comment>A - Z</comment>
        <translation>S</translation>
    </message>
    <message>
        <source>T</source>
        <comment>A - Z</comment>
        <translation>T</translation>
    </message>
    <message>
        <source>U</source>
        <comment>A - Z</comment>
        <translation>U</translation>
    </message>
    <message>
        <source>V</source>
        <comment>A - Z</comment>
        <translation>V</translation>
    </message>
    <message>
        <source>W</source>
        <comment>A - Z</comment>
        <translation>W</translation>
    </message>
    <message>
        <source>X</source>
        <comment>A - Z</comment>
        <translation>X</translation>
    </message>
    <message>
        <source>Y</source>
        <comment>A - Z</comment>
        <translation>Y</translation>
    </message>
    <message>
        <source>Z</source>
        <comment>A - Z</comment>
        <translation>Z</translation>
    </message>
</context>
<context>
    <name>SwitchState</name>
    <message>
        <source>Przełączniki [%1]</source>
        <translation>Switches [%1]</translation>
    </message>
</context>
<context>
    <name>telvorin::EventTable</name>
    <message>
        <source>ID</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>Przełączniki</source>
        <translation>Switches</translation>
    </message>
    <message>
        <source>Klawisz</source>
        <translation>Button</translation>
    </message>
    <message>
        <source>Akcja</source>
        <translation>Action</translation>
    </message>
    <message>
        <source>Parametr</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>Nazwa akcji</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>(konfiguracja domyślna)</source>
        <translation>(default configuration)</translation>
    </message>
</context>
<context>
    <name>telvorin::dastrel::TForm1</name>
    <message>
        <source> Telvorin - konfiguracja serwera</source>
        <translation> Telvorin - server setup</translation>
    </message>
    <message>
        <source>Automatycznie uruchom po zalogowaniu użytkownika</source>
        <translation>Start the server automatically when I log in</translation>
    </message>
    <message>
        <source>Port sieciowy usługi:</source>
        <translation>Server port:</translation>
    </message>
    <message>
        <source>Hasło dla połączenia:</source>
        <translation>Connection password:</translation>
    </message>
    <message>
        <source>Anuluj</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>telvorin::velmar::ApplicationChooser</name>
    <message>
        <source>wszystkie; np. mpv, firefox-esr albo !kodi</source>
        <translation>all; e.g. mpv, firefox-esr or !kodi</translation>
    </message>
    <message>
        <source>Tylko w aplikacjach:</source>
        <translation>Only in applications:</translation>
    </message>
    <message>
        <source>Dodaj otwartą aplikację...</source>
        <translation>Add an open application...</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>Ten pulpit nie podaje aktywnej aplikacji: zdarzenia ograniczone do aplikacji nie będą wykonywane.</source>
        <translation>This desktop does not tell which application is active: events limited to applications will not run.</translation>
    </message>
    <message>
        <source>Włącz rozszerzenie GNOME Shell „Telvorin focus”, aby ograniczać zdarzenia do aplikacji.</source>
        <translation>Enable the GNOME Shell extension “Telvorin focus” to limit events to applications.</translation>
    </message>
    <message>
        <source>Żadne okno nie jest otwarte.</source>
        <translation>No window is open.</translation>
    </message>
</context>
<context>
    <name>telvorin::velmar::TForm1</name>
    <message>
        <source>Włącz</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>Telvorin (wyłączone)</source>
        <translation>Telvorin (disconnected)</translation>
    </message>
    <message>
        <source>Kliknij, aby dostosować ustawienia..</source>
        <translation>Click to change the settings.</translation>
    </message>
    <message>
        <source>Wyłącz</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>Telvorin (włączone)</source>
        <translation>Telvorin (connected)</translation>
    </message>
    <message>
        <source>Kliknij, aby skonfigurować zdarzenia..</source>
        <translation>Click to set up your events.</translation>
    </message>
    <message>
        <source>Dodaj zdarzenie</source>
        <translation>Add event</translation>
    </message>
    <message>
        <source>Usuń zdarzenie</source>
        <translation>Delete event</translation>
    </message>
    <message>
        <source>Przesuń w górę</source>
        <translation>Move up</translation>
    </message>
    <message>
        <source>Przesuń w dół</source>
        <translation>Move down</translation>
    </message>
    <message>
        <source>Nowa konfiguracja</source>
        <translation>New configuration</translation>
    </message>
    <message>
        <source>Wczytaj konfigurację</source>
        <translation>Open configuration</translation>
    </message>
    <message>
        <source>Zapisz konfigurację</source>
        <translation>Save configuration as</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Opcje</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Kliknij, by włączyć konfigurację zdalnego sterowania</source>
        <translation>Click to set up the remote control</translation>
    </message>
    <message>
        <source>Czy przerwać zdalne sterowanie?</source>
        <translation>Stop the remote control and quit?</translation>
    </message>
    <message>
        <source>Telvorin: zdalne sterowanie komputerem pilotem X10</source>
        <translation>Telvorin: control your computer with an X10 remote</translation>
    </message>
    <message>
        <source>Velmar, wersja %1</source>
        <translation>Velmar, version %1</translation>
    </message>
    <message>
        <source>Autorzy: zespół Telvorin (Vorsk)</source>
        <translation>Authors: the Telvorin team (Vorsk)</translation>
    </message>
    <message>
        <source>Kontakt: przez stronę projektu Telvorin</source>
        <translation>Contact: through the Telvorin project page</translation>
    </message>
    <message>
        <source>Błędnie zdefinowane zdarzenie [Zdarzenie %1] w pliku „%2”.

Lista zdarzeń pozostała bez zmian.</source>
        <translation>Faulty event definition [Zdarzenie %1] in the file “%2”.

The event list has not been changed.</translation>
    </message>
    <message>
        <source>Nie można odczytać pliku „%1”.

Lista zdarzeń pozostała bez zmian.</source>
        <translation>Cannot read the file “%1”.

The event list has not been changed.</translation>
    </message>
    <message>
        <source>Klawisze i mysz nie docierają do żadnego programu.</source>
        <translation>Keys and mouse reach no program.</translation>
    </message>
    <message>
        <source>Klawisze i mysz docierają tylko do programów X11, nie do programów Wayland tej sesji.</source>
        <translation>Keys and mouse reach only X11 programs, not the Wayland programs of this session.</translation>
    </message>
    <message>
        <source>Aby docierały do wszystkich, pozwól na zapis do /dev/uinput: skopiuj %1 do /etc/udev/rules.d/ i zaloguj się ponownie.</source>
        <translation>To reach every program, allow writing to /dev/uinput: copy %1 to /etc/udev/rules.d/ and log in again.</translation>
    </message>
</context>
<context>
    <name>telvorin::velmar::TForm2</name>
    <message>
        <source>Definiowanie nowego zdarzenia</source>
        <translation>Define a new event</translation>
    </message>
    <message>
        <source>&lt; Wstecz</source>
        <translation>&lt; Back</translation>
    </message>
    <message>
        <source>Dalej &gt;</source>
        <translation>Next &gt;</translation>
    </message>
    <message>
        <source>Anuluj</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Wybierz aplikację do uruchomienia</source>
        <translation>Choose the program to launch</translation>
    </message>
    <message>
        <source>Aplikacje (*.exe)</source>
        <translation>Windows programs (*.exe)</translation>
    </message>
    <message>
        <source>Wszystkie pliki (*.*)</source>
        <translation>All files (*.*)</translation>
    </message>
    <message>
        <source>Zdefiniuj przycisk</source>
        <translation>Button</translation>
    </message>
    <message>
        <source>Wybór przycisku na pilocie</source>
        <translation>Choose a button on the remote</translation>
    </message>
    <message>
        <source> Wybrany przycisk </source>
        <translation> Button pressed </translation>
    </message>
    <message>
        <source>Urządzenie:</source>
        <translation>Device:</translation>
    </message>
    <message>
        <source>Przycisk:</source>
        <translation>Button:</translation>
    </message>
    <message>
        <source>Naciśnij wybrany przycisk na kontrolerze zdalnego sterowania</source>
        <translation>Press the button you want on your remote control</translation>
    </message>
    <message>
        <source> Przełączniki warunkujące aktywację </source>
        <translation> Run only when these switches are </translation>
    </message>
    <message>
        <source>%1 - Aktywny</source>
        <translation>%1 - Active</translation>
    </message>
    <message>
        <source>Nieaktywny</source>
        <translation>Inactive</translation>
    </message>
    <message>
        <source>Zdefiniuj funkcję</source>
        <translation>Action</translation>
    </message>
    <message>
        <source>Wybór funkcji powiązanej z przyciskiem</source>
        <translation>Choose what the button does</translation>
    </message>
    <message>
        <source> Wybór funkcji </source>
        <translation> Action </translation>
    </message>
    <message>
        <source>Dostępne funkcje:</source>
        <translation>Available actions:</translation>
    </message>
    <message>
        <source> Konfiguracja funkcji </source>
        <translation> Action settings </translation>
    </message>
    <message>
        <source>Sekwencja klawiszy:</source>
        <translation>Key sequence (press the keys here):</translation>
    </message>
    <message>
        <source>Usuń sekwencję</source>
        <translation>Clear sequence</translation>
    </message>
    <message>
        <source>Wstaw klawisz specjalny</source>
        <translation>Insert special key</translation>
    </message>
    <message>
        <source>Zdarzenie:</source>
        <translation>Mouse action:</translation>
    </message>
    <message>
        <source>Opcja dodatkowa:</source>
        <translation>Option:</translation>
    </message>
    <message>
        <source>Wykonaj zdarzenie dwukrotnie (nie dotyczy naciśnięcia, ani puszczenia przycisku)</source>
        <translation>Do it twice (not for pressing or releasing a button)</translation>
    </message>
    <message>
        <source>Ścieżka pliku:</source>
        <translation>Program, file or web address:</translation>
    </message>
    <message>
        <source>Parametry uruchomienia:</source>
        <translation>Arguments:</translation>
    </message>
    <message>
        <source>Przełącznik:</source>
        <translation>Switch:</translation>
    </message>
    <message>
        <source>Nowy stan:</source>
        <translation>New state:</translation>
    </message>
    <message>
        <source>Ustawiony</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>Nie ustawiony</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Zmieniony na przeciwny</source>
        <translation>Toggled</translation>
    </message>
    <message>
        <source>Wybór funkcji systemu:</source>
        <translation>System function:</translation>
    </message>
    <message>
        <source>Większość funkcji systemowych może być uruchomiona z poziomu interfejsu graficznego systemu, a umieszczone tutaj mogą zostać użyte do ich szybkiego wywołania.</source>
        <translation>Most of these functions are also on your desktop; from here a button on the remote reaches them at once.</translation>
    </message>
    <message>
        <source>Wybór nazwy dla zdarzenia</source>
        <translation>Name the event</translation>
    </message>
    <message>
        <source> Wybór nazwy </source>
        <translation> Name </translation>
    </message>
    <message>
        <source>Określ nazwę dla zdarzenia:</source>
        <translation>Give the event a name:</translation>
    </message>
    <message>
        <source>Jeśli do zdarzenia nie zostanie przypisana nazwa, na ekranie będzie wypisywana nazwa użytego przycisku na pilocie. Jeśli z przyciskiem będzie powiązanych wiele zdarzeń, na ekranie będzie pojawiała się nazwa ostatniej z wykonanych. Zdarzenia są wykonywane od góry listy do dołu, o ile spełniony jest warunek, zdefiniowany za pomocą przełączników.</source>
        <translation>Without a name, the screen shows the name of the remote button that was pressed. When several events share a button, the screen shows the name of the last one that ran. Events run from the top of the list to the bottom, each one only when its switches match.</translation>
    </message>
    <message>
        <source>Naciśnij przycisk &lt;b&gt;&amp;quot;Dalej &amp;gt;&amp;quot;&lt;/b&gt;, aby zakończyć definiowanie zdarzenia</source>
        <translation>Press &lt;b&gt;&amp;quot;Next &amp;gt;&amp;quot;&lt;/b&gt; to finish defining the event</translation>
    </message>
    <message>
        <source>Naciśnięcie</source>
        <translation>Press</translation>
    </message>
    <message>
        <source>Puszczenie</source>
        <translation>Release</translation>
    </message>
</context>
<context>
    <name>telvorin::velmar::TForm3</name>
    <message>
        <source>Opcje programu</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Ustawienia ogólne</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Połączenie sieciowe</source>
        <translation>Network</translation>
    </message>
    <message>
        <source>Nazwy przełączników</source>
        <translation>Switch names</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Anuluj</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Ustawienia domyślne</source>
        <translation>Restore defaults</translation>
    </message>
    <message>
        <source>Pokazuj wyskakujące chmurki podpowiedzi w obszarze powiadomień</source>
        <translation>Show notification balloons at the tray icon</translation>
    </message>
    <message>
        <source>Automatycznie uruchom po zalogowaniu użytkownika</source>
        <translation>Start automatically when I log in</translation>
    </message>
    <message>
        <source>Automatycznie połącz z serwerem zdalnego sterowania</source>
        <translation>Connect to the remote control server at start</translation>
    </message>
    <message>
        <source>Pokazuj na ekranie informacje o zdarzeniach (OSD)</source>
        <translation>Show each event on the screen (OSD)</translation>
    </message>
    <message>
        <source>Adres serwera zdalnego sterowania:</source>
        <translation>Remote control server address:</translation>
    </message>
    <message>
        <source>Numer portu:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>Hasło serwera zdalnego sterowania:</source>
        <translation>Remote control server password:</translation>
    </message>
    <message>
        <source>Serwerem zdalnego sterowania musi być komputer, do którego podłączony jest odbiornik pilota zdalnego sterowania. Należy na nim zainstalować aplikację serwera, dostępną z instalatora. Do jednego serwera może być połączonych wiele komputerów, dzięki czemu można nimi sterować za pomocą jednego pilota, odpowiednio skonfigurowanego.</source>
        <translation>The remote control server is the computer that the remote&apos;s receiver is connected to; the server program, which comes in the same package, runs there. Any number of computers can connect to one server, so a single remote, set up on each of them, controls them all.</translation>
    </message>
    <message>
        <source>Jeśli sterowanie odbywa się w ramach pojedynczego komputera, na nim również musi być zainstalowana aplikacja serwera. Ustawienia domyślne są dobrane do takiej konfiguracji.</source>
        <translation>To control just one computer, run the server on that computer too. The default settings are made for this case.</translation>
    </message>
    <message>
        <source>Aktywny:</source>
        <translation>Active:</translation>
    </message>
    <message>
        <source>Nie aktywny:</source>
        <translation>Inactive:</translation>
    </message>
    <message>
        <source>Przełącznik %1</source>
        <translation>Switch %1</translation>
    </message>
</context>
<context>
    <name>telvorin::velmar::TListEditing</name>
    <message>
        <source>Przełącznik %1 [%2] - Aktywny</source>
        <translation>Switch %1 [%2] - active</translation>
    </message>
    <message>
        <source>Przełącznik %1 [%2] - Nieaktywny</source>
        <translation>Switch %1 [%2] - inactive</translation>
    </message>
    <message>
        <source>Pliki konfiguracji (*.ini)</source>
        <translation>Configuration files (*.ini)</translation>
    </message>
    <message>
        <source>Otwórz konfigurację</source>
        <translation>Open configuration</translation>
    </message>
    <message>
        <source>Zapisz konfigurację</source>
        <translation>Save configuration as</translation>
    </message>
    <message>
        <source>Nowa konfiguracja</source>
        <translation>New configuration</translation>
    </message>
    <message>
        <source>Aby zdefiniować nowe zdarzenie, musisz być połączony z serwerem zdalnego sterowania</source>
        <translation>To define a new event, connect to the remote control server first: the wizard learns the button from its press.</translation>
    </message>
    <message>
        <source>Nie zapisana konfiguracja zostanie utracona.<byte value="xd"/><byte value="xd"/>Czy utworzyć pustą listę zdarzeń?</source>
        <translation>Any unsaved configuration will be lost.<byte value="xd"/><byte value="xd"/>Start an empty event list?</translation>
    </message>
    <message>
        <source>Czy chcesz wczytane zdarzenia dodać do poprzedniej listy?</source>
        <translation>Add the loaded events to the current list? Choose No to replace the list.</translation>
    </message>
    <message>
        <source>Nie zapisano konfiguracji: folder „%1” nie istnieje.</source>
        <translation>The configuration was not saved: the folder “%1” does not exist.</translation>
    </message>
    <message>
        <source>Nie udało się zapisać konfiguracji w pliku „%1”.</source>
        <translation>Could not save the configuration to the file “%1”.</translation>
    </message>
    <message>
        <source>Tylko w aplikacjach: %1</source>
        <translation>Only in applications: %1</translation>
    </message>
</context>
</TS>
