// The sample names, categories, dates and notes rostella-init --sample writes into a new folder.
#include "programs/sample_data.hpp"

#include <array>
#include <string>
#include <vector>

#include "data/day_serial.hpp"
#include "data/name_keys.hpp"

namespace rostella {
namespace {

// One row of sample_names, filled by position, so the fields must keep the order of the values in
// the table. SampleDate and SampleNote point to a name by its row index: a row inserted or removed
// in the middle ties later dates and notes to the wrong names, while one added at the end disturbs
// nothing.
struct SampleName {
  const char* title;
  const char* first;
  const char* last;
  const char* company;
  const char* addr1;
  const char* addr2;
  const char* city;
  const char* state;
  const char* zip;
  const char* country;
  const char* home;
  const char* work;
  const char* fax;
  const char* ext;
  // Codes from sample_cats, copied slot by slot to NAM_CATS. Nothing compares the two tables, so a
  // code used here has to be added there by hand, and one renamed there renamed here.
  std::array<const char*, 3> cats;
};

// Texts are code page 437 bytes: "\x82" is e-acute, "\x81" u-umlaut, "\x94" o-umlaut.
const SampleName sample_names[] = {
    {"Mr.",
     "John",
     "Abbott",
     "Abbott & Sons Hardware",
     "114 Main Street",
     "",
     "Springfield",
     "IL",
     "62701",
     "",
     "(217) 555-0143",
     "(217) 555-0190",
     "(217) 555-0191",
     "12",
     {"CUST", "VEND", ""}},
    {"Mrs.",
     "Mary",
     "Abbott",
     "",
     "114 Main Street",
     "",
     "Springfield",
     "IL",
     "62701",
     "",
     "(217) 555-0143",
     "",
     "",
     "",
     {"FAM", "XMAS", ""}},
    {"Dr.",
     "Helen",
     "Baxter",
     "Lakeside Medical Group",
     "2200 Shore Drive",
     "Suite 310",
     "Madison",
     "WI",
     "53703-2211",
     "",
     "",
     "608-555-0122",
     "608-555-0123",
     "310",
     {"DOC", "", ""}},
    {"",
     "",
     "",
     "Acme Office Supply",
     "PO Box 4471",
     "",
     "Dayton",
     "OH",
     "45401",
     "",
     "",
     "1-800-GO-ACME",
     "(937) 555-0110",
     "",
     {"VEND", "", ""}},
    {"Ms.",
     "Carla",
     "Delgado",
     "",
     "87 Orchard Lane",
     "Apt. 4B",
     "Portland",
     "OR",
     "97205",
     "",
     "503-555-0175",
     "503-555-0199",
     "",
     "",
     {"FRND", "XMAS", "BDAY"}},
    {"Mr.",
     "Fran\x87ois",
     "Dubois",
     "Caf\x82 du Parc",
     "12 rue des Lilas",
     "",
     "Lyon",
     "",
     "69003",
     "France",
     "+33 4 78 55 01 12",
     "",
     "",
     "",
     {"FRND", "XMAS", ""}},
    {"Herr",
     "J\x81rgen",
     "M\x81ller",
     "M\x81ller GmbH",
     "Hauptstra\xE1"
     "e 5",
     "",
     "M\x81nchen",
     "",
     "80331",
     "Germany",
     "",
     "+49 89 555 0134",
     "",
     "",
     {"VEND", "", ""}},
    {"Mr.",
     "Robert",
     "Evans",
     "Evans Plumbing",
     "455 Industrial Pkwy",
     "",
     "Tulsa",
     "OK",
     "74107",
     "",
     "918-555-0101",
     "918-555-PIPE",
     "",
     "",
     {"VEND", "CUST", ""}},
    {"Mrs.",
     "Linda",
     "Foster",
     "",
     "9 Elm Court",
     "",
     "Burlington",
     "VT",
     "05401",
     "",
     "(802) 555-0163",
     "",
     "",
     "",
     {"FAM", "BDAY", "XMAS"}},
    {"Mr.",
     "George",
     "Garcia",
     "Garcia Landscaping",
     "3010 Mesa Road",
     "",
     "Tucson",
     "AZ",
     "85701",
     "",
     "520-555-0187",
     "520-555-0188",
     "",
     "",
     {"CUST", "", ""}},
    {"",
     "",
     "",
     "Harbor View Marina",
     "1 Harbor Way",
     "Dock C",
     "Annapolis",
     "MD",
     "21401",
     "",
     "",
     "(410) 555-BOAT",
     "",
     "",
     {"CLUB", "", ""}},
    {"Ms.",
     "Anne",
     "Ishikawa",
     "Ishikawa Design",
     "600 Pine St.",
     "Floor 12",
     "Seattle",
     "WA",
     "98101",
     "",
     "206-555-0144",
     "206-555-0145",
     "206-555-0146",
     "1204",
     {"CUST", "", ""}},
    {"Mr.",
     "Peter",
     "Jensen",
     "",
     "Vestergade 22",
     "",
     "Copenhagen",
     "",
     "1456",
     "Denmark",
     "+45 33 55 01 22",
     "",
     "",
     "",
     {"FRND", "", ""}},
    {"Dr.",
     "Samuel",
     "Kim",
     "Riverside Dental",
     "48 River Road",
     "",
     "Hartford",
     "CT",
     "06103",
     "",
     "",
     "860-555-0111",
     "",
     "",
     {"DOC", "", ""}},
    {"Mrs.",
     "Patricia",
     "Lawson",
     "",
     "230 Maple Avenue",
     "",
     "Columbus",
     "OH",
     "43215",
     "",
     "614-555-0128",
     "",
     "",
     "",
     {"FAM", "XMAS", "BDAY"}},
    {"Mr.",
     "Thomas",
     "Lawson",
     "Lawson & Lawson, Attorneys",
     "230 Maple Avenue",
     "",
     "Columbus",
     "OH",
     "43215",
     "",
     "614-555-0128",
     "614-555-LAWS",
     "",
     "7",
     {"FAM", "XMAS", ""}},
    {"Ms.",
     "Rosa",
     "Martinez",
     "",
     "1775 Sunset Blvd",
     "Unit 9",
     "Los Angeles",
     "CA",
     "90026",
     "",
     "213-555-0156",
     "",
     "",
     "",
     {"FRND", "BDAY", ""}},
    {"Mr.",
     "Kevin",
     "O'Brien",
     "O'Brien Insurance",
     "70 Harbor Street",
     "",
     "Boston",
     "MA",
     "02110",
     "",
     "617-555-0139",
     "617-555-0140",
     "617-555-0141",
     "22",
     {"VEND", "", ""}},
    {"Mrs.",
     "Susan",
     "Parker",
     "",
     "14 Willow Way",
     "",
     "Asheville",
     "NC",
     "28801",
     "",
     "(828) 555-0102",
     "",
     "",
     "",
     {"CLUB", "XMAS", ""}},
    {"",
     "",
     "",
     "Quick Print Shop",
     "820 Commerce Dr.",
     "",
     "Omaha",
     "NE",
     "68102",
     "",
     "",
     "402-555-0181",
     "402-555-0182",
     "",
     {"VEND", "", ""}},
    {"Mr.",
     "Daniel",
     "Reyes",
     "",
     "5 Calle Sol",
     "",
     "San Juan",
     "PR",
     "00901",
     "",
     "787-555-0193",
     "",
     "",
     "",
     {"FRND", "", ""}},
    {"Ms.",
     "Emily",
     "Schmidt",
     "Schmidt Consulting",
     "1200 Lake Shore Dr.",
     "Suite 2100",
     "Chicago",
     "IL",
     "60610",
     "",
     "",
     "(312) 555-0170",
     "(312) 555-0171",
     "2100",
     {"CUST", "", ""}},
    {"Mr.",
     "William",
     "Smith",
     "",
     "402 Oak Street",
     "",
     "Richmond",
     "VA",
     "23220",
     "",
     "804-555-0117",
     "",
     "",
     "",
     {"CLUB", "XMAS", ""}},
    {"Mrs.",
     "Barbara",
     "Smith",
     "",
     "402 Oak Street",
     "",
     "Richmond",
     "VA",
     "23220",
     "",
     "804-555-0117",
     "",
     "",
     "",
     {"CLUB", "XMAS", "BDAY"}},
    {"Dr.",
     "Margaret",
     "Thompson",
     "City Animal Hospital",
     "77 Bark Lane",
     "",
     "Denver",
     "CO",
     "80202",
     "",
     "",
     "303-555-PETS",
     "",
     "",
     {"DOC", "", ""}},
    {"Mr.",
     "Alan",
     "Underwood",
     "",
     "31 Queen's Road",
     "Flat 2",
     "London",
     "",
     "SW1A 1AA",
     "United Kingdom",
     "+44 20 5550 0131",
     "",
     "",
     "",
     {"FRND", "XMAS", ""}},
    {"Ms.",
     "Grace",
     "Nguyen",
     "Nguyen Bakery",
     "19 Bread Street",
     "",
     "Houston",
     "TX",
     "77002",
     "",
     "",
     "713-555-0185",
     "",
     "",
     {"CUST", "VEND", ""}},
    {"Mr.",
     "Henry",
     "Walker",
     "",
     "60 Hilltop Road",
     "Box 12",
     "Bozeman",
     "MT",
     "59715",
     "",
     "406-555-0138",
     "",
     "",
     "",
     {"FAM", "", ""}},
    {"",
     "",
     "",
     "Westside Tennis Club",
     "900 Court Street",
     "",
     "Sacramento",
     "CA",
     "95814",
     "",
     "",
     "(916) 555-0160",
     "",
     "",
     {"CLUB", "", ""}},
    {"Ms.",
     "Olivia",
     "Young",
     "Young & Partners",
     "25 King Street West",
     "",
     "Toronto",
     "ON",
     "M5L 1A1",
     "Canada",
     "416-555-0119",
     "416-555-0120",
     "",
     "15",
     {"CUST", "XMAS", ""}},
};

struct SampleCat {
  const char* code;
  const char* desc;
};
const SampleCat sample_cats[] = {
    {"BDAY", "Birthday card list"},
    {"CLUB", "Club and association members"},
    {"CUST", "Customers"},
    {"DOC", "Doctors and dentists"},
    {"FAM", "Family"},
    {"FRND", "Friends"},
    {"VEND", "Vendors and suppliers"},
    {"XMAS", "Holiday card list"},
};

// A date to add, either fixed or counted from today. With a negative year, month and day are
// placeholders that add_sample_data replaces, and the year only selects the distance.
struct SampleDate {
  // Counted from 0: the 9 in the last row of sample_dates is the tenth row of sample_names, the
  // landscaping firm's.
  int name;  // index into sample_names, -1 = not tied
  int month;
  int day;
  // A negative value is a marker and no year: -1 puts the date 3 days after today, any other
  // negative one, such as the -2 in the table, 20 days after.
  int year;  // four digits, 0 = every year
  const char* line1;
  const char* line2;
  // Goes unchanged to DAT_MASSDEL. In the table "Y" stands only on the two rows counted from
  // today; the fixed dates have "N".
  const char* massdel;
};
const SampleDate sample_dates[] = {
    {1, 3, 14, 0, "Mary's birthday", "", "N"},
    {0, 6, 21, 1975, "Wedding anniv.", "John and Mary", "N"},
    {4, 8, 2, 0, "Carla birthday", "send a card", "N"},
    {8, 11, 30, 0, "Linda's birthday", "", "N"},
    {14, 5, 9, 0, "Pat's birthday", "", "N"},
    {14, 9, 17, 1988, "Pat & Tom anniv.", "", "N"},
    {2, 0, 0, -1, "Dentist checkup", "10:30 AM", "Y"},  // month/day filled in from today
    {-1, 1, 1, 0, "New Year's Day", "", "N"},
    {-1, 7, 4, 0, "Independence Day", "", "N"},
    {-1, 12, 25, 0, "Christmas Day", "", "N"},
    {-1, 4, 15, 0, "Taxes due", "", "N"},
    {9, 0, 0, -2, "Quarterly review", "bring invoices", "Y"},  // month/day filled in from today
};

// A note to add. It holds no date, as add_sample_data works that out from the note's place in the
// table; name is an index into sample_names or -1, as in SampleDate.
struct SampleNote {
  int name;
  // Time of day in hundredths of a second: an hour is 360000 and a minute 6000, so 9 * 360000 + 5
  // * 6000 = 3270000 is 9:05 and 14 * 360000 + 30 * 6000 = 5220000 is 14:30.
  int hundredths;
  const char* line1;
  std::array<const char*, 4> text;
};
// The order sets the dates: the first note falls on today and each further one 9 days earlier, so
// these four are 0, 9, 18 and 27 days old and a fifth would be 36.
const SampleNote sample_notes[] = {
    {0,
     9 * 360000 + 5 * 6000,
     "Order for spring",
     {"Called about the spring order.", "Wants 40 boxes of nails,", "delivery before the 15th.", ""}},
    {5,
     14 * 360000 + 30 * 6000,
     "Visit planned",
     {"Visiting Lyon in the autumn;", "Fran\x87ois will book the caf\x82.", "", ""}},
    {11,
     11 * 360000,
     "Logo proposal",
     {"Sent three logo sketches.", "Anne prefers the blue one.", "Follow up next week.", ""}},
    {-1,
     16 * 360000 + 45 * 6000,
     "Reminder",
     {"Renew the car insurance", "before the end of the month.", "", ""}},
};

// Turns the state of a file after an operation into a result. With error code 0 it returns true
// and leaves error_text alone; otherwise error_text becomes the given label, a colon and the
// file's own message, and it returns false. A template, so that one body serves the names,
// categories and dates files.
template <class F>
bool check(const F& file, std::string& error_text, const char* what) {
  if (file.error_code() == 0) return true;
  error_text = std::string(what) + ": " + file.error_text();
  return false;
}

}  // namespace

// Adds names, categories, dates and notes. The names must come before the dates and notes, which
// store the record numbers the names were given. The files must be open already. The first failed
// add ends the work through check, and the records added before it are not taken back here.
bool add_sample_data(DataFiles& files, int today_year, int today_month, int today_day,
                     std::string& error_text) {
  // A day number, so that adding or taking off days runs over the ends of months and years by
  // itself.
  const std::int32_t today = day_serial(today_year, today_month, today_day);

  // recno[i] is the record number the file gave sample_names[i]; the dates and notes below turn
  // their index into a record through it.
  std::vector<std::int32_t> recno;
  for (const SampleName& s : sample_names) {
    NameRecord n;
    n.NAM_TITLE = s.title;
    n.NAM_FIRST = s.first;
    n.NAM_LAST = s.last;
    n.NAM_COMPANY = s.company;
    n.NAM_ADDR1 = s.addr1;
    n.NAM_ADDR2 = s.addr2;
    n.NAM_CITY = s.city;
    n.NAM_STATE = s.state;
    n.NAM_ZIP = s.zip;
    n.NAM_COUNTRY = s.country;
    n.NAM_HOME = s.home;
    n.NAM_WORK = s.work;
    n.NAM_FAX = s.fax;
    n.NAM_EXT = s.ext;
    for (std::size_t i = 0; i < s.cats.size(); ++i) n.NAM_CATS[i] = s.cats[i];
    // recno holds the names added so far, so its size is this row's index: the first name was
    // changed today, the second 11 days ago, the thirtieth 29 * 11 = 319 days ago. The push_back
    // has to stay after this line.
    n.NAM_CHANGED = today - static_cast<std::int32_t>(recno.size() * 11);
    // Needs the fields filled in, so it comes after them, and it must run before the add for its
    // result to reach the file.
    fix_keys(n);
    if (!files.names_file.add(n)) return check(files.names_file, error_text, "NAMES");
    // Read straight after the add, while the file's current record is still the new one.
    recno.push_back(files.names_file.record_number());
  }

  for (const SampleCat& c : sample_cats) {
    CatRecord r;
    r.CAT_CODE = c.code;
    r.CAT_DESC = c.desc;
    if (!files.cats_file.add(r)) return check(files.cats_file, error_text, "CATS");
  }

  for (const SampleDate& d : sample_dates) {
    DateRecord r;
    // Record number 0 means tied to no name. An index of 0 or more is not checked against the
    // table's length, so it must be that of an existing row.
    r.DAT_NAMEPTR = d.name < 0 ? 0 : recno[static_cast<std::size_t>(d.name)];
    r.DAT_KIND = "D";
    int year = d.year;
    int month = d.month;
    int day = d.day;
    if (year < 0) {  // a dated event a few days (or weeks) from today, so the alarm has something to show
      // With today at 28 February 2023, -1 gives 3 March 2023 and -2 gives 20 March 2023. The real
      // year then replaces the marker, so the test further down stores it.
      const YearMonthDay when = date_from_serial(today + (year == -1 ? 3 : 20));
      year = when.year;
      month = when.month;
      day = when.day;
    }
    r.DAT_MONTH = two_digits(month);
    r.DAT_DAY = two_digits(day);
    // A year of 0 leaves DAT_YEAR as a new record has it, the mark of a date whose year is not
    // known.
    if (year > 0) r.DAT_YEAR = two_digit_year(year);
    r.DAT_LINE1 = d.line1;
    r.DAT_LINE2 = d.line2;
    r.DAT_MASSDEL = d.massdel;
    r.DAT_CHANGED = today;
    if (!files.dates_file.add(r)) return check(files.dates_file, error_text, "DATES");
  }

  for (std::size_t i = 0; i < std::size(sample_notes); ++i) {
    const SampleNote& s = sample_notes[i];
    DateRecord r;
    r.DAT_NAMEPTR = s.name < 0 ? 0 : recno[static_cast<std::size_t>(s.name)];
    // Dates and notes share one file and are told apart by this letter; export_vcard, for one,
    // passes over records of a kind other than "D".
    r.DAT_KIND = "N";
    const YearMonthDay when = date_from_serial(today - static_cast<std::int32_t>(i * 9));
    r.DAT_MONTH = two_digits(when.month);
    r.DAT_DAY = two_digits(when.day);
    r.DAT_YEAR = two_digit_year(when.year);
    r.DAT_TIME = s.hundredths;
    r.DAT_LINE1 = s.line1;
    r.DAT_MASSDEL = "N";
    // The same distance as the note's own date, so a note counts as last changed on the day it is
    // dated.
    r.DAT_CHANGED = today - static_cast<std::int32_t>(i * 9);
    for (std::size_t l = 0; l < s.text.size(); ++l) r.DAT_NOTES[l] = s.text[l];
    if (!files.dates_file.add(r)) return check(files.dates_file, error_text, "DATES");
  }
  return true;
}

}  // namespace rostella
