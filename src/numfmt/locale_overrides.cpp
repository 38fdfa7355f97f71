// Where the application's names differ from ICU's. The application takes its names from the
// desktop platform's regional data (GetLocaleInfo: LOCALE_SMONTHNAMEn, LOCALE_SABBREVMONTHNAMEn,
// LOCALE_SDAYNAMEn, LOCALE_SABBREVDAYNAMEn, LOCALE_S1159, LOCALE_S2359), not from CLDR.
//
// Two tables, applied over ICU's names in this order:
// 1. kPlatform: the platform's own regional data per locale id, as the open-source
//    reimplementation of the platform's locale tables publishes it (the Wine project's
//    dlls/kernel32/nls/<file>.nls resource sources, LGPL, one file per locale id; the file of
//    each entry is named in it). Names are taken as the table has them, with case, points and
//    length: "Mrz" (de-DE), "I".."XII" (cs-CZ), full names as abbreviations (bg-BG).
//    An empty LOCALE_S1159/LOCALE_S2359 means the locale has no designators of its own, and the
//    application's AM/PM then shows "AM"/"PM". LOCALE_SMONTHNAMEn holds "nominative\0genitive"
//    where the language declines month names; the genitive column is that second half.
// 2. kOverrides: where the application's own output is recorded differently, or where the
//    platform table has no entry for the locale; each entry says where its names come from.

#include <array>
#include <cctype>
#include <string>
#include <string_view>

#include "numfmt/locale_icu.h"

namespace orv::numfmt::detail {
namespace {

struct PlatformEntry {
  unsigned lcid;
  const char* tag;           // LOCALE_SNAME
  const char* source;        // the .nls file the names are read from
  const char* months;        // "|"-separated, January first
  const char* monthAbbrevs;
  const char* days;          // Monday first, as LOCALE_SDAYNAME1 is Monday
  const char* dayAbbrevs;
  const char* am;            // "" : no designator of the locale's own
  const char* pm;
  const char* genitiveMonths;  // "" : the language does not decline them
};

const PlatformEntry kPlatform[] = {
    {0x0401, "ar-SA", "ara.nls",
     "يناير|فبراير|مارس|ابريل|مايو|يونيو|يوليو|اغسطس|سبتمبر|اكتوبر|نوفمبر|ديسمبر",
     "يناير|فبراير|مارس|ابريل|مايو|يونيو|يوليو|اغسطس|سبتمبر|اكتوبر|نوفمبر|ديسمبر",
     "الاثنين|الثلاثاء|الاربعاء|الخميس|الجمعة|السبت|الاحد",
     "الاثنين|الثلاثاء|الاربعاء|الخميس|الجمعة|السبت|الاحد",
     "ص", "م",
     ""},
    {0x0402, "bg-BG", "bgr.nls",
     "Януари|Февруари|Март|Април|Май|Юни|Юли|Август|Септември|Октомври|Ноември|Декември",
     "Януари|Февруари|Март|Април|Май|Юни|Юли|Август|Септември|Октомври|Ноември|Декември",
     "понеделник|вторник|сряда|четвъртък|петък|събота|неделя",
     "понеделник|вторник|сряда|четвъртък|петък|събота|неделя",
     "", "",
     ""},
    {0x0403, "ca-ES", "cat.nls",
     "gener|febrer|març|abril|maig|juny|juliol|agost|setembre|octubre|novembre|desembre",
     "gen|feb|març|abr|maig|juny|jul|ag|set|oct|nov|des",
     "dilluns|dimarts|dimecres|dijous|divendres|dissabte|diumenge",
     "dl.|dt.|dc.|dj.|dv.|ds.|dg.",
     "", "",
     ""},
    {0x0404, "zh-TW", "cht.nls",
     "一月|二月|三月|四月|五月|六月|七月|八月|九月|十月|十一月|十二月",
     "一月|二月|三月|四月|五月|六月|七月|八月|九月|十月|十一月|十二月",
     "星期一|星期二|星期三|星期四|星期五|星期六|星期日",
     "星期一|星期二|星期三|星期四|星期五|星期六|星期日",
     "上午", "下午",
     ""},
    {0x0804, "zh-CN", "chs.nls",
     "一月|二月|三月|四月|五月|六月|七月|八月|九月|十月|十一月|十二月",
     "一月|二月|三月|四月|五月|六月|七月|八月|九月|十月|十一月|十二月",
     "星期一|星期二|星期三|星期四|星期五|星期六|星期日",
     "星期一|星期二|星期三|星期四|星期五|星期六|星期日",
     "上午", "下午",
     ""},
    {0x0C04, "zh-HK", "zhh.nls",
     "January|February|March|April|May|June|July|August|September|October|November|December",
     "Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec",
     "Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|Sunday",
     "Mon|Tue|Wed|Thu|Fri|Sat|Sun",
     "", "",
     ""},
    {0x0405, "cs-CZ", "csy.nls",
     "leden|únor|březen|duben|květen|červen|červenec|srpen|září|říjen|listopad|prosinec",
     "I|II|III|IV|V|VI|VII|VIII|IX|X|XI|XII",
     "pondělí|úterý|středa|čtvrtek|pátek|sobota|neděle",
     "po|út|st|čt|pá|so|ne",
     "dop.", "odp.",
     "ledna|února|března|dubna|května|června|července|srpna|září|října|listopadu|prosince"},
    {0x0406, "da-DK", "dan.nls",
     "januar|februar|marts|april|maj|juni|juli|august|september|oktober|november|december",
     "jan|feb|mar|apr|maj|jun|jul|aug|sep|okt|nov|dec",
     "mandag|tirsdag|onsdag|torsdag|fredag|lørdag|søndag",
     "ma|ti|on|to|fr|lø|sø",
     "", "",
     ""},
    {0x0407, "de-DE", "deu.nls",
     "Januar|Februar|März|April|Mai|Juni|Juli|August|September|Oktober|November|Dezember",
     "Jan|Feb|Mrz|Apr|Mai|Jun|Jul|Aug|Sep|Okt|Nov|Dez",
     "Montag|Dienstag|Mittwoch|Donnerstag|Freitag|Samstag|Sonntag",
     "Mo|Di|Mi|Do|Fr|Sa|So",
     "", "",
     ""},
    {0x0807, "de-CH", "des.nls",
     "Januar|Februar|März|April|Mai|Juni|Juli|August|September|Oktober|November|Dezember",
     "Jan|Feb|Mrz|Apr|Mai|Jun|Jul|Aug|Sep|Okt|Nov|Dez",
     "Montag|Dienstag|Mittwoch|Donnerstag|Freitag|Samstag|Sonntag",
     "Mo|Di|Mi|Do|Fr|Sa|So",
     "", "",
     ""},
    {0x0C07, "de-AT", "dea.nls",
     "Jänner|Februar|März|April|Mai|Juni|Juli|August|September|Oktober|November|Dezember",
     "Jän|Feb|Mär|Apr|Mai|Jun|Jul|Aug|Sep|Okt|Nov|Dez",
     "Montag|Dienstag|Mittwoch|Donnerstag|Freitag|Samstag|Sonntag",
     "Mo|Di|Mi|Do|Fr|Sa|So",
     "", "",
     ""},
    {0x0408, "el-GR", "ell.nls",
     "Ιανουάριος|Φεβρουάριος|Μάρτιος|Απρίλιος|Μάιος|Ιούνιος|Ιούλιος|Αύγουστος|Σεπτέμβριος|Οκτώβριος|Νοέμβριος|Δεκέμβριος",
     "Ιαν|Φεβ|Μαρ|Απρ|Μαϊ|Ιουν|Ιουλ|Αυγ|Σεπ|Οκτ|Νοε|Δεκ",
     "Δευτέρα|Τρίτη|Τετάρτη|Πέμπτη|Παρασκευή|Σάββατο|Κυριακή",
     "Δευ|Τρι|Τετ|Πεμ|Παρ|Σαβ|Κυρ",
     "πμ", "μμ",
     ""},
    {0x040A, "es-ES", "esp.nls",
     "enero|febrero|marzo|abril|mayo|junio|julio|agosto|septiembre|octubre|noviembre|diciembre",
     "ene|feb|mar|abr|may|jun|jul|ago|sep|oct|nov|dic",
     "lunes|martes|miércoles|jueves|viernes|sábado|domingo",
     "lun|mar|mié|jue|vie|sáb|dom",
     "", "",
     ""},
    {0x080A, "es-MX", "esm.nls",
     "Enero|Febrero|Marzo|Abril|Mayo|Junio|Julio|Agosto|Septiembre|Octubre|Noviembre|Diciembre",
     "Ene|Feb|Mar|Abr|May|Jun|Jul|Ago|Sep|Oct|Nov|Dic",
     "Lunes|Martes|Miércoles|Jueves|Viernes|Sábado|Domingo",
     "Lun|Mar|Mié|Jue|Vie|Sáb|Dom",
     "a.m.", "p.m.",
     ""},
    {0x0C0A, "es-ES", "esn.nls",
     "enero|febrero|marzo|abril|mayo|junio|julio|agosto|septiembre|octubre|noviembre|diciembre",
     "ene|feb|mar|abr|may|jun|jul|ago|sep|oct|nov|dic",
     "lunes|martes|miércoles|jueves|viernes|sábado|domingo",
     "lun|mar|mié|jue|vie|sáb|dom",
     "", "",
     ""},
    {0x040B, "fi-FI", "fin.nls",
     "tammikuu|helmikuu|maaliskuu|huhtikuu|toukokuu|kesäkuu|heinäkuu|elokuu|syyskuu|lokakuu|marraskuu|joulukuu",
     "tammi|helmi|maalis|huhti|touko|kesä|heinä|elo|syys|loka|marras|joulu",
     "maanantai|tiistai|keskiviikko|torstai|perjantai|lauantai|sunnuntai",
     "ma|ti|ke|to|pe|la|su",
     "", "",
     ""},
    {0x040C, "fr-FR", "fra.nls",
     "janvier|février|mars|avril|mai|juin|juillet|août|septembre|octobre|novembre|décembre",
     "janv.|févr.|mars|avr.|mai|juin|juil.|août|sept.|oct.|nov.|déc.",
     "lundi|mardi|mercredi|jeudi|vendredi|samedi|dimanche",
     "lun.|mar.|mer.|jeu.|ven.|sam.|dim.",
     "", "",
     ""},
    {0x080C, "fr-BE", "frb.nls",
     "janvier|février|mars|avril|mai|juin|juillet|août|septembre|octobre|novembre|décembre",
     "janv.|févr.|mars|avr.|mai|juin|juil.|août|sept.|oct.|nov.|déc.",
     "lundi|mardi|mercredi|jeudi|vendredi|samedi|dimanche",
     "lun.|mar.|mer.|jeu.|ven.|sam.|dim.",
     "", "",
     ""},
    {0x0C0C, "fr-CA", "frc.nls",
     "janvier|février|mars|avril|mai|juin|juillet|août|septembre|octobre|novembre|décembre",
     "janv.|févr.|mars|avr.|mai|juin|juil.|août|sept.|oct.|nov.|déc.",
     "lundi|mardi|mercredi|jeudi|vendredi|samedi|dimanche",
     "lun.|mar.|mer.|jeu.|ven.|sam.|dim.",
     "", "",
     ""},
    {0x040D, "he-IL", "heb.nls",
     "ינואר|פברואר|מרץ|אפריל|מאי|יוני|יולי|אוגוסט|ספטמבר|אוקטובר|נובמבר|דצמבר",
     "ינואר|פברואר|מרץ|אפריל|מאי|יוני|יולי|אוגוסט|ספטמבר|אוקטובר|נובמבר|דצמבר",
     "יום שני|יום שלישי|יום רביעי|יום חמישי|יום שישי|שבת|יום ראשון",
     "ב|ג|ד|ה|ו|ש|א",
     "AM", "PM",
     ""},
    {0x040E, "hu-HU", "hun.nls",
     "január|február|március|április|május|június|július|augusztus|szeptember|október|november|december",
     "jan.|febr.|márc.|ápr.|máj.|jún.|júl.|aug.|szept.|okt.|nov.|dec.",
     "hétfő|kedd|szerda|csütörtök|péntek|szombat|vasárnap",
     "H|K|Sze|Cs|P|Szo|V",
     "de.", "du.",
     ""},
    {0x040F, "is-IS", "isl.nls",
     "janúar|febrúar|mars|apríl|maí|júní|júlí|ágúst|september|október|nóvember|desember",
     "jan.|feb.|mar.|apr.|maí|jún.|júl.|ágú.|sep.|okt.|nóv.|des.",
     "mánudagur|þriðjudagur|miðvikudagur|fimmtudagur|föstudagur|laugardagur|sunnudagur",
     "mán.|þri.|mið.|fim.|fös.|lau.|sun.",
     "", "",
     ""},
    {0x0410, "it-IT", "ita.nls",
     "gennaio|febbraio|marzo|aprile|maggio|giugno|luglio|agosto|settembre|ottobre|novembre|dicembre",
     "gen|feb|mar|apr|mag|giu|lug|ago|set|ott|nov|dic",
     "lunedì|martedì|mercoledì|giovedì|venerdì|sabato|domenica",
     "lun|mar|mer|gio|ven|sab|dom",
     "", "",
     ""},
    {0x0411, "ja-JP", "jpn.nls",
     "1月|2月|3月|4月|5月|6月|7月|8月|9月|10月|11月|12月",
     "1|2|3|4|5|6|7|8|9|10|11|12",
     "月曜日|火曜日|水曜日|木曜日|金曜日|土曜日|日曜日",
     "月|火|水|木|金|土|日",
     "午前", "午後",
     ""},
    {0x0412, "ko-KR", "kor.nls",
     "1월|2월|3월|4월|5월|6월|7월|8월|9월|10월|11월|12월",
     "1|2|3|4|5|6|7|8|9|10|11|12",
     "월요일|화요일|수요일|목요일|금요일|토요일|일요일",
     "월|화|수|목|금|토|일",
     "오전", "오후",
     ""},
    {0x0413, "nl-NL", "nld.nls",
     "januari|februari|maart|april|mei|juni|juli|augustus|september|oktober|november|december",
     "jan|feb|mrt|apr|mei|jun|jul|aug|sep|okt|nov|dec",
     "maandag|dinsdag|woensdag|donderdag|vrijdag|zaterdag|zondag",
     "ma|di|wo|do|vr|za|zo",
     "", "",
     ""},
    {0x0813, "nl-BE", "nlb.nls",
     "januari|februari|maart|april|mei|juni|juli|augustus|september|oktober|november|december",
     "jan|feb|mrt|apr|mei|jun|jul|aug|sep|okt|nov|dec",
     "maandag|dinsdag|woensdag|donderdag|vrijdag|zaterdag|zondag",
     "ma|di|wo|do|vr|za|zo",
     "", "",
     ""},
    {0x0414, "nb-NO", "nor.nls",
     "januar|februar|mars|april|mai|juni|juli|august|september|oktober|november|desember",
     "jan|feb|mar|apr|mai|jun|jul|aug|sep|okt|nov|des",
     "mandag|tirsdag|onsdag|torsdag|fredag|lørdag|søndag",
     "ma|ti|on|to|fr|lø|sø",
     "", "",
     ""},
    {0x0415, "pl-PL", "plk.nls",
     "styczeń|luty|marzec|kwiecień|maj|czerwiec|lipiec|sierpień|wrzesień|październik|listopad|grudzień",
     "sty|lut|mar|kwi|maj|cze|lip|sie|wrz|paź|lis|gru",
     "poniedziałek|wtorek|środa|czwartek|piątek|sobota|niedziela",
     "Pn|Wt|Śr|Cz|Pt|So|N",
     "", "",
     ""},
    {0x0416, "pt-BR", "ptb.nls",
     "janeiro|fevereiro|março|abril|maio|junho|julho|agosto|setembro|outubro|novembro|dezembro",
     "jan|fev|mar|abr|mai|jun|jul|ago|set|out|nov|dez",
     "segunda-feira|terça-feira|quarta-feira|quinta-feira|sexta-feira|sábado|domingo",
     "seg|ter|qua|qui|sex|sáb|dom",
     "", "",
     ""},
    {0x0816, "pt-PT", "ptg.nls",
     "Janeiro|Fevereiro|Março|Abril|Maio|Junho|Julho|Agosto|Setembro|Outubro|Novembro|Dezembro",
     "Jan|Fev|Mar|Abr|Mai|Jun|Jul|Ago|Set|Out|Nov|Dez",
     "segunda-feira|terça-feira|quarta-feira|quinta-feira|sexta-feira|sábado|domingo",
     "seg|ter|qua|qui|sex|sáb|dom",
     "", "",
     ""},
    {0x0418, "ro-RO", "rom.nls",
     "ianuarie|februarie|martie|aprilie|mai|iunie|iulie|august|septembrie|octombrie|noiembrie|decembrie",
     "ian.|feb.|mar.|apr.|mai.|iun.|iul.|aug.|sep.|oct.|nov.|dec.",
     "luni|marţi|miercuri|joi|vineri|sâmbătă|duminică",
     "L|Ma|Mi|J|V|S|D",
     "", "",
     ""},
    {0x0419, "ru-RU", "rus.nls",
     "Январь|Февраль|Март|Апрель|Май|Июнь|Июль|Август|Сентябрь|Октябрь|Ноябрь|Декабрь",
     "янв|фев|мар|апр|май|июн|июл|авг|сен|окт|ноя|дек",
     "понедельник|вторник|среда|четверг|пятница|суббота|воскресенье",
     "Пн|Вт|Ср|Чт|Пт|Сб|Вс",
     "", "",
     ""},
    {0x041A, "hr-HR", "hrv.nls",
     "siječanj|veljača|ožujak|travanj|svibanj|lipanj|srpanj|kolovoz|rujan|listopad|studeni|prosinac",
     "sij|vlj|ožu|tra|svi|lip|srp|kol|ruj|lis|stu|pro",
     "ponedjeljak|utorak|srijeda|četvrtak|petak|subota|nedjelja",
     "pon|uto|sri|čet|pet|sub|ned",
     "", "",
     "siječnja|veljače|ožujka|travnja|svibnja|lipnja|srpnja|kolovoza|rujna|listopada|studenog|prosinca"},
    {0x081A, "sr-Latn-RS", "srl.nls",
     "januar|februar|mart|april|maj|jun|jul|avgust|septembar|oktobar|novembar|decembar",
     "jan|feb|mar|apr|maj|jun|jul|avg|sep|okt|nov|dec",
     "ponedeljak|utorak|sreda|četvrtak|petak|subota|nedelja",
     "pon|uto|sre|čet|pet|sub|ned",
     "", "",
     ""},
    {0x041B, "sk-SK", "sky.nls",
     "január|február|marec|apríl|máj|jún|júl|august|september|október|november|december",
     "I|II|III|IV|V|VI|VII|VIII|IX|X|XI|XII",
     "pondelok|utorok|streda|štvrtok|piatok|sobota|nedeľa",
     "po|ut|st|št|pi|so|ne",
     "", "",
     ""},
    {0x041C, "sq-AL", "sqi.nls",
     "janar|shkurt|mars|prill|maj|qershor|korrik|gusht|shtator|tetor|nëntor|dhjetor",
     "Jan|Shk|Mar|Pri|Maj|Qer|Kor|Gsh|Sht|Tet|Nën|Dhj",
     "e hënë|e martë|e mërkurë|e enjte|e premte|e shtunë|e diel",
     "Hën|Mar|Mër|Enj|Pre|Sht|Die",
     "PD", "MD",
     ""},
    {0x041D, "sv-SE", "sve.nls",
     "januari|februari|mars|april|maj|juni|juli|augusti|september|oktober|november|december",
     "jan|feb|mar|apr|maj|jun|jul|aug|sep|okt|nov|dec",
     "måndag|tisdag|onsdag|torsdag|fredag|lördag|söndag",
     "må|ti|on|to|fr|lö|sö",
     "", "",
     ""},
    {0x041E, "th-TH", "tha.nls",
     "มกราคม|กุมภาพันธ์|มีนาคม|เมษายน|พฤษภาคม|มิถุนายน|กรกฎาคม|สิงหาคม|กันยายน|ตุลาคม|พฤศจิกายน|ธันวาคม",
     "ม.ค.|ก.พ.|มี.ค.|เม.ย.|พ.ค.|มิ.ย.|ก.ค.|ส.ค.|ก.ย.|ต.ค.|พ.ย.|ธ.ค.",
     "จันทร์|อังคาร|พุธ|พฤหัสบดี|ศุกร์|เสาร์|อาทิตย์",
     "จ.|อ.|พ.|พฤ.|ศ.|ส.|อา.",
     "AM", "PM",
     ""},
    {0x041F, "tr-TR", "trk.nls",
     "Ocak|Şubat|Mart|Nisan|Mayıs|Haziran|Temmuz|Ağustos|Eylül|Ekim|Kasım|Aralık",
     "Oca|Şub|Mar|Nis|May|Haz|Tem|Ağu|Eyl|Eki|Kas|Ara",
     "Pazartesi|Salı|Çarşamba|Perşembe|Cuma|Cumartesi|Pazar",
     "Pzt|Sal|Çar|Per|Cum|Cmt|Paz",
     "", "",
     ""},
    {0x0421, "id-ID", "ind.nls",
     "Januari|Februari|Maret|April|Mei|Juni|Juli|Agustus|September|Oktober|Nopember|Desember",
     "Jan|Feb|Mar|Apr|Mei|Jun|Jul|Agust|Sep|Okt|Nop|Des",
     "Senin|Selasa|Rabu|Kamis|Jumat|Sabtu|Minggu",
     "Sen|Sel|Rabu|Kamis|Jumat|Sabtu|Minggu",
     "", "",
     ""},
    {0x0422, "uk-UA", "ukr.nls",
     "Січень|Лютий|Березень|Квітень|Травень|Червень|Липень|Серпень|Вересень|Жовтень|Листопад|Грудень",
     "Січ|Лют|Бер|Кві|Тра|Чер|Лип|Сер|Вер|Жов|Лис|Гру",
     "понеділок|вівторок|середа|четвер|п'ятниця|субота|неділя",
     "Пн|Вт|Ср|Чт|Пт|Сб|Нд",
     "", "",
     "січня|лютого|березня|квітня|травня|червня|липня|серпня|вересня|жовтня|листопада|грудня"},
    {0x0423, "be-BY", "bel.nls",
     "Студзень|Люты|Сакавік|Красавік|Май|Чэрвень|Ліпень|Жнівень|Верасень|Кастрычнік|Лістапад|Снежань",
     "Сту|Лют|Сак|Кра|Май|Чэр|Ліп|Жні|Вер|Кас|Ліс|Сне",
     "панядзелак|аўторак|серада|чацвер|пятніца|субота|нядзеля",
     "пн|аў|ср|чц|пт|сб|нд",
     "", "",
     "студзеня|лютага|сакавіка|красавіка|мая|чэрвеня|ліпеня|жніўня|верасня|кастрычніка|лістапада|снежня"},
    {0x0424, "sl-SI", "slv.nls",
     "januar|februar|marec|april|maj|junij|julij|avgust|september|oktober|november|december",
     "jan|feb|mar|apr|maj|jun|jul|avg|sep|okt|nov|dec",
     "ponedeljek|torek|sreda|četrtek|petek|sobota|nedelja",
     "pon|tor|sre|čet|pet|sob|ned",
     "", "",
     ""},
    {0x0425, "et-EE", "eti.nls",
     "jaanuar|veebruar|märts|aprill|mai|juuni|juuli|august|september|oktoober|november|detsember",
     "jaan|veebr|märts|apr|mai|juuni|juuli|aug|sept|okt|nov|dets",
     "esmaspäev|teisipäev|kolmapäev|neljapäev|reede|laupäev|pühapäev",
     "E|T|K|N|R|L|P",
     "EL", "PL",
     ""},
    {0x0426, "lv-LV", "lvi.nls",
     "janvāris|februāris|marts|aprīlis|maijs|jūnijs|jūlijs|augusts|septembris|oktobris|novembris|decembris",
     "Jan|Feb|Mar|Apr|Mai|Jūn|Jūl|Aug|Sep|Okt|Nov|Dec",
     "pirmdiena|otrdiena|trešdiena|ceturtdiena|piektdiena|sestdiena|svētdiena",
     "Pr|Ot|Tr|Ce|Pk|Se|Sv",
     "", "",
     ""},
    {0x0427, "lt-LT", "lth.nls",
     "sausis|vasaris|kovas|balandis|gegužė|birželis|liepa|rugpjūtis|rugsėjis|spalis|lapkritis|gruodis",
     "Sau|Vas|Kov|Bal|Geg|Bir|Lie|Rgp|Rgs|Spl|Lap|Grd",
     "pirmadienis|antradienis|trečiadienis|ketvirtadienis|penktadienis|šeštadienis|sekmadienis",
     "Pr|An|Tr|Kt|Pn|Št|Sk",
     "", "",
     "sausio|vasario|kovo|balandžio|gegužės|birželio|liepos|rugpjūčio|rugsėjo|spalio|lapkričio|gruodžio"},
    {0x042A, "vi-VN", "vit.nls",
     "tháng một|tháng hai|tháng ba|tháng tư|tháng năm|tháng sáu|tháng bảy|tháng tám|tháng chín|tháng mười|tháng mười một|tháng mười hai",
     "th1|th2|th3|th4|th5|th6|th7|th8|th9|th10|th11|th12",
     "thứ hai|thứ ba|thứ tư|thứ năm|thứ sáu|thứ bảy|chủ nhật",
     "hai|ba|tư|năm|sáu|bảy|cn",
     "SA", "CH",
     ""},
    {0x042D, "eu-ES", "euq.nls",
     "urtarrila|otsaila|martxoa|apirila|maiatza|ekaina|uztaila|abuztua|iraila|urria|azaroa|abendua",
     "urt.|ots.|mar.|api.|mai.|eka.|uzt.|abu.|ira.|urr.|aza.|abe.",
     "astelehena|asteartea|asteazkena|osteguna|ostirala|larunbata|igandea",
     "al.|as.|az.|og.|or.|lr.|ig.",
     "", "",
     ""},
    {0x042F, "mk-MK", "mki.nls",
     "јануари|февруари|март|април|мај|јуни|јули|август|септември|октомври|ноември|декември",
     "јан|фев|мар|апр|мај|јун|јул|авг|сеп|окт|ное|дек",
     "понеделник|вторник|среда|четврток|петок|сабота|недела",
     "пон|втр|срд|чет|пет|саб|нед",
     "", "",
     ""},
    {0x0436, "af-ZA", "afk.nls",
     "Januarie|Februarie|Maart|April|Mei|Junie|Julie|Augustus|September|Oktober|November|Desember",
     "Jan|Feb|Mar|Apr|Mei|Jun|Jul|Aug|Sep|Okt|Nov|Des",
     "Maandag|Dinsdag|Woensdag|Donderdag|Vrydag|Saterdag|Sondag",
     "Maan|Dins|Woen|Dond|Vry|Sat|Son",
     "", "nm",
     ""},
    {0x0437, "ka-GE", "kat.nls",
     "იანვარი|თებერვალი|მარტი|აპრილი|მაისი|ივნისი|ივლისი|აგვისტო|სექტემბერი|ოქტომბერი|ნოემბერი|დეკემბერი",
     "იან|თებ|მარ|აპრ|მაის|ივნ|ივლ|აგვ|სექ|ოქტ|ნოემ|დეკ",
     "ორშაბათი|სამშაბათი|ოთხშაბათი|ხუთშაბათი|პარასკევი|შაბათი|კვირა",
     "ორშაბათი|სამშაბათი|ოთხშაბათი|ხუთშაბათი|პარასკევი|შაბათი|კვირა",
     "", "",
     ""},
    {0x0439, "hi-IN", "hin.nls",
     "जनवरी|फरवरी|मार्च|अप्रैल|मई|जून|जुलाई|अगस्त|सितम्बर|अक्तूबर|नवम्बर|दिसम्बर",
     "जनवरी|फरवरी|मार्च|अप्रैल|मई|जून|जुलाई|अगस्त|सितम्बर|अक्तूबर|नवम्बर|दिसम्बर",
     "सोमवार|मंगलवार|बुधवार|गुरुवार|शुक्रवार|शनिवार|रविवार",
     "सोम.|मंगल.|बुध.|गुरु.|शुक्र.|शनि.|रवि.",
     "पूर्वाह्न", "अपराह्न",
     ""},
    {0x043E, "ms-MY", "msl.nls",
     "Januari|Februari|Mac|April|Mei|Jun|Julai|Ogos|September|Oktober|November|Disember",
     "Jan|Feb|Mac|Apr|Mei|Jun|Jul|Ogos|Sept|Okt|Nov|Dis",
     "Isnin|Selasa|Rabu|Khamis|Jumaat|Sabtu|Ahad",
     "Isnin|Sel|Rabu|Khamis|Jumaat|Sabtu|Ahad",
     "", "",
     ""},
    {0x043F, "kk-KZ", "kkz.nls",
     "қаңтар|ақпан|наурыз|сәуір|мамыр|маусым|шілде|тамыз|қыркүйек|қазан|қараша|желтоқсан",
     "Қаң|Ақп|Нау|Сәу|Мам|Мау|Шіл|Там|Қыр|Қаз|Қар|Жел",
     "Дүйсенбі|Сейсенбі|Сәрсенбі|Бейсенбі|Жұма|Сенбі|Жексенбі",
     "Дс|Сс|Ср|Бс|Жм|Сн|Жк",
     "", "",
     ""},
    {0x0456, "gl-ES", "glc.nls",
     "xaneiro|febreiro|marzo|abril|maio|xuño|xullo|agosto|setembro|outubro|novembro|decembro",
     "xan|feb|mar|abr|maio|xuñ|xull|ago|set|out|nov|dec",
     "luns|martes|mércores|xoves|venres|sábado|domingo",
     "luns|mar|mér|xov|ven|sab|dom",
     "a.m.", "p.m.",
     ""},
};

template <size_t N>
using Names = std::array<const char*, N>;

struct NameOverride {
  const char* locale;        // ICU name; a language alone stands for every region of it
  Names<12> months;          // nominative; empty entries keep ICU's
  Names<12> monthAbbrevs;
  Names<7> days;
  Names<7> dayAbbrevs;
  const char* am;            // null keeps ICU's
  const char* pm;
  const char* source;
};

// The application's own output as recorded: these win over the platform table.
const NameOverride kRecorded[] = {
    {"ru",
     {"\u042f\u043d\u0432\u0430\u0440\u044c", "\u0424\u0435\u0432\u0440\u0430\u043b\u044c",
      "\u041c\u0430\u0440\u0442", "\u0410\u043f\u0440\u0435\u043b\u044c", "\u041c\u0430\u0439",
      "\u0418\u044e\u043d\u044c", "\u0418\u044e\u043b\u044c",
      "\u0410\u0432\u0433\u0443\u0441\u0442", "\u0421\u0435\u043d\u0442\u044f\u0431\u0440\u044c",
      "\u041e\u043a\u0442\u044f\u0431\u0440\u044c", "\u041d\u043e\u044f\u0431\u0440\u044c",
      "\u0414\u0435\u043a\u0430\u0431\u0440\u044c"},
     {"\u044f\u043d\u0432", "\u0444\u0435\u0432", "\u043c\u0430\u0440", "\u0430\u043f\u0440",
      "\u043c\u0430\u0439", "\u0438\u044e\u043d", "\u0438\u044e\u043b", "\u0430\u0432\u0433",
      "\u0441\u0435\u043d", "\u043e\u043a\u0442", "\u043d\u043e\u044f", "\u0434\u0435\u043a"},
     {},
     {"\u0412\u0441", "\u041f\u043d", "\u0412\u0442", "\u0421\u0440", "\u0427\u0442",
      "\u041f\u0442", "\u0421\u0431"},
     nullptr, nullptr,
     "The application's file-format documentation (MS-XLSX 2.5.4, formatCode16) offers "
     "genitive-lowercase, genitive-uppercase and nominative-lowercase variants of Russian "
     "month names, so the plain tag shows the nominative with a capital (\"\u042f\u043d\u0432"
     "\u0430\u0440\u044c\"); abbreviations without points and capitalised day abbreviations "
     "are the platform's ru-RU regional data (LOCALE_SABBREVMONTHNAME*, LOCALE_SABBREVDAYNAME*)"},
    {"es", {}, {}, {}, {}, "a.m.", "p.m.",
     "the application's own exports of Spanish-tagged times: \"a.m.\"/\"p.m.\" where CLDR "
     "writes \"a. m.\"/\"p. m.\""},
    {"zh_Hans", {},
     {"\u4e00\u6708", "\u4e8c\u6708", "\u4e09\u6708", "\u56db\u6708", "\u4e94\u6708",
      "\u516d\u6708", "\u4e03\u6708", "\u516b\u6708", "\u4e5d\u6708", "\u5341\u6708",
      "\u5341\u4e00\u6708", "\u5341\u4e8c\u6708"},
     {},
     {"\u65e5", "\u4e00", "\u4e8c", "\u4e09", "\u56db", "\u4e94", "\u516d"},
     nullptr, nullptr,
     "the published comparison of [$-409] and [$-804] under one date: mmm shows the full "
     "month name (\u5341\u4e00\u6708) and ddd the day's numeral alone (\u4e8c)"},
};

// Names for locales the platform table above does not carry; where it does, its entry wins.
const NameOverride kGapFills[] = {
    {"sv",
     {},
     {"jan", "feb", "mar", "apr", "maj", "jun", "jul", "aug", "sep", "okt", "nov", "dec"},
     {},
     {"s\u00f6", "m\u00e5", "ti", "on", "to", "fr", "l\u00f6"},
     nullptr, nullptr,
     "the platform's sv-SE regional data: two-letter day abbreviations and month "
     "abbreviations without points (CLDR has \"s\u00f6n\" and \"jan.\")"},
    {"zh_Hant",
     {"\u4e00\u6708", "\u4e8c\u6708", "\u4e09\u6708", "\u56db\u6708", "\u4e94\u6708",
      "\u516d\u6708", "\u4e03\u6708", "\u516b\u6708", "\u4e5d\u6708", "\u5341\u6708",
      "\u5341\u4e00\u6708", "\u5341\u4e8c\u6708"},
     {"\u4e00\u6708", "\u4e8c\u6708", "\u4e09\u6708", "\u56db\u6708", "\u4e94\u6708",
      "\u516d\u6708", "\u4e03\u6708", "\u516b\u6708", "\u4e5d\u6708", "\u5341\u6708",
      "\u5341\u4e00\u6708", "\u5341\u4e8c\u6708"},
     {}, {}, nullptr, nullptr,
     "the platform's zh-TW regional data names the months with Chinese numerals "
     "(\u4e00\u6708), as the zh-CN data does (CLDR has \"1\u6708\")"},
    {"pt",
     {},
     {"jan", "fev", "mar", "abr", "mai", "jun", "jul", "ago", "set", "out", "nov", "dez"},
     {},
     {"dom", "seg", "ter", "qua", "qui", "sex", "s\u00e1b"},
     "AM", "PM",
     "the host's own pt-BR regional data (locale.cpp) for every region: abbreviations without "
     "points and no AM/PM designators of its own (CLDR pt-PT has \"quarta\" and \"da tarde\")"},
    {"hi", {}, {}, {}, {}, "\u092a\u0942\u0930\u094d\u0935\u093e\u0939\u094d\u0928",
     "\u0905\u092a\u0930\u093e\u0939\u094d\u0928",
     "the platform's hi-IN regional data writes its designators in Devanagari (CLDR has "
     "\"am\"/\"pm\")"},
    {"nl", {}, {}, {}, {}, "AM", "PM",
     "the platform's nl-NL regional data has no AM/PM designators of its own, so AM/PM shows "
     "the English ones (CLDR has \"a.m.\"/\"p.m.\")"},
};

template <size_t N>
void Put(const Names<N>& from, std::array<std::string, N>& to) {
  for (size_t i = 0; i < N; ++i) {
    if (from[i] != nullptr) to[i] = from[i];
  }
}

bool Covers(std::string_view entry, std::string_view name) {
  if (entry == name) return true;
  const std::string_view bare = name.substr(0, name.find('@'));
  if (entry == bare) return true;
  // "zh_Hans" covers "zh_Hans_CN"; "ru" covers "ru_RU"; "zh_CN" is simplified Chinese too.
  if (bare.size() > entry.size() && bare.substr(0, entry.size()) == entry &&
      bare[entry.size()] == '_') {
    return true;
  }
  if (entry == "zh_Hant") return bare == "zh_TW" || bare == "zh_HK" || bare == "zh_MO";
  return entry == "zh_Hans" && (bare == "zh_CN" || bare == "zh_SG");
}

const PlatformEntry* FindPlatform(unsigned lcid) {
  for (const PlatformEntry& e : kPlatform) {
    if (e.lcid == lcid) return &e;
  }
  return nullptr;
}

// Splits "a|b|c" into exactly N names.
template <size_t N>
void Split(std::string_view list, std::array<std::string, N>& out) {
  for (size_t i = 0; i < N; ++i) {
    const size_t bar = list.find('|');
    out[i] = std::string(list.substr(0, bar));
    list = bar == std::string_view::npos ? std::string_view() : list.substr(bar + 1);
  }
}

// The platform lists days from Monday (LOCALE_SDAYNAME1); ours start on Sunday.
void SplitDays(std::string_view list, std::array<std::string, 7>& out) {
  std::array<std::string, 7> mondayFirst;
  Split(list, mondayFirst);
  out[0] = mondayFirst[6];
  for (size_t i = 1; i < 7; ++i) out[i] = mondayFirst[i - 1];
}

void ApplyPlatform(const PlatformEntry& e, bool genitive, Locale& locale) {
  // A tag asking for the genitive takes the platform's genitive forms where the language has
  // them, and keeps ICU's genitive names where the table records none.
  if (!genitive) {
    Split(e.months, locale.monthNames);
  } else if (*e.genitiveMonths != '\0') {
    Split(e.genitiveMonths, locale.monthNames);
  }
  Split(e.monthAbbrevs, locale.monthAbbrevs);
  SplitDays(e.days, locale.dayNames);
  SplitDays(e.dayAbbrevs, locale.dayAbbrevs);
  locale.am = *e.am != '\0' ? e.am : "AM";
  locale.pm = *e.pm != '\0' ? e.pm : "PM";
}

template <size_t N>
void ApplyOverrides(const NameOverride (&table)[N], std::string_view icuName, bool genitive,
                    Locale& locale) {
  for (const NameOverride& o : table) {
    if (!Covers(o.locale, icuName)) continue;
    // A tag asking for the genitive keeps the genitive names it has.
    if (!genitive) Put(o.months, locale.monthNames);
    Put(o.monthAbbrevs, locale.monthAbbrevs);
    Put(o.days, locale.dayNames);
    Put(o.dayAbbrevs, locale.dayAbbrevs);
    if (o.am != nullptr) locale.am = o.am;
    if (o.pm != nullptr) locale.pm = o.pm;
  }
}

bool SameTag(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = static_cast<char>(std::tolower(static_cast<unsigned char>(a[i])));
    char y = static_cast<char>(std::tolower(static_cast<unsigned char>(b[i])));
    if (x == '_') x = '-';
    if (y == '_') y = '-';
    if (x != y) return false;
  }
  return true;
}

}  // namespace

bool HasPlatformNames(unsigned lcid) { return FindPlatform(lcid) != nullptr; }

unsigned PlatformLcidForTag(std::string_view tag) {
  for (const PlatformEntry& e : kPlatform) {
    if (SameTag(e.tag, tag)) return e.lcid;
  }
  return 0;
}

void ApplyNames(std::string_view icuName, unsigned platformLcid, bool genitive, Locale& locale) {
  const PlatformEntry* platform = FindPlatform(platformLcid);
  if (platform == nullptr) {
    ApplyOverrides(kGapFills, icuName, genitive, locale);
  } else {
    ApplyPlatform(*platform, genitive, locale);
  }
  ApplyOverrides(kRecorded, icuName, genitive, locale);
}

}  // namespace orv::numfmt::detail
