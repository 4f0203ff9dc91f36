/*
 * Holds the sample project as plain tables: the team, a tree of packages with their requirements,
 * and the relations between those requirements. Nothing here has an identifier; the tables refer
 * to each other by text, a requirement's assigned member by name and a relation's two ends by
 * summary, so a changed wording must be changed wherever it is repeated. The vectors are filled
 * during static initialisation, so code that runs from another file's static initialisers may
 * still find them empty. The strings are literals that live as long as the program, and the
 * vectors hold pointers to them.
 */
#include "tools/samplecontent.h"

namespace dorvane::sample {

// The order counts, since it is that of the member tree, and members of one division stand
// together with the division spelled the same way. The first three names come from the role
// constants, so they cannot drift from the places that use those constants. The fourth is written
// out and must stay equal to kOmar, which is declared further down and cannot be used here.
const std::vector<Person> kTeam = {
    {kAnalyst, "Product"},
    {kApprover, "Product"},
    {kEngineer, "Engineering"},
    {"Omar Haddad", "Engineering"},
};

namespace {
// The type texts have one-letter names to keep the rows of the specification short. They are
// constant expressions, so they are ready before the vectors that use them are filled, whatever
// the order of initialisation. This one marks what a user or the service can do, such as booking a
// room or sending an e-mail.
constexpr const char* F = "Functional";
// Used for qualities of the service that can be measured. Each requirement of this type states a
// figure in its detail: two seconds for nine searches in ten, 500 users at once, 99.5 %
// availability, or a restore within four hours. A new one should give a figure too, so that it can
// be tested.
constexpr const char* N = "Non-functional";
// Used for rules and limits that the other functions have to respect, such as who may change a
// booking, how long its record is kept, or which browsers must work. The type is independent of
// the package: requirements of this type stand beside functional ones under accounts and beside
// non-functional ones under performance.
constexpr const char* C = "Constraint";
// The one assignee without a constant in the header, as this name has no role of its own there. It
// must match the last entry of kTeam letter for letter, or the requirements assigned through it
// would name somebody who is not in the team.
constexpr const char* kOmar = "Omar Haddad";
}  // namespace

// Each requirement lists summary, detail, type, priority, difficulty, status and assignee.
// Priority and difficulty are neighbouring strings with the same values, so a swap still compiles.
// A level 1 entry belongs to the nearest level 0 entry above it: the free-rooms list and the
// overlap refusal are both children of "Book a room for a time slot", and moving a row can change
// its parent. The assignee is nullptr exactly where the status is "Proposed", so test it before
// making a string of it. Long details are adjacent literals joined by the compiler, so each piece
// but the last ends with a space.
const std::vector<SamplePackage> kSpecification = {
    {"Rooms and equipment",
     "The rooms that can be booked and what they offer.",
     {
         {0, {"Show a floor plan",
              "Each floor has a plan on which the user can see the rooms and pick one.",
              F, "Low", "High", "Proposed", nullptr}},
         {0, {"Show the day's bookings at the door",
              "The screen beside each door shows the room's bookings of the day and whether it is free now.",
              F, "Low", "High", "Proposed", nullptr}},
         {0, {"Keep a list of rooms",
              "The service keeps every bookable room with its name, floor, capacity and a photograph.",
              F, "High", "Low", "Approved", kOmar}},
         {0, {"Record the equipment of each room",
              "For each room the service records its equipment: projector, screen, video conference kit, "
              "whiteboard.",
              F, "Medium", "Low", "Implemented", kOmar}},
         {1, {"Find rooms by their equipment",
              "The search for a free room can ask for equipment, for example a room with a projector for eight "
              "people.",
              F, "Low", "Medium", "Implemented", kOmar}},
         {0, {"Close a room for maintenance",
              "A facilities manager can close a room for a period; it cannot be booked then, and the organisers "
              "of bookings in that period are told.",
              F, "Medium", "Medium", "Validated", kEngineer}},
     },
     {}},
    {"Booking",
     "How staff find a free room and book it, and how they change a booking later.",
     {},
     {
         {"Making a booking",
          "From the search for a free room to the confirmed booking.",
          {
              {0, {"Book a room for a time slot",
                   "A signed-in user can book a free room for a start and an end time on one day. The booking "
                   "holds a title, the organiser and the number of people expected.",
                   F, "High", "Medium", "Approved", kEngineer}},
              {1, {"Show the free rooms for the chosen time",
                   "After the user has chosen a day, a start and an end time, the service lists every room that "
                   "is free for the whole of that time, with its capacity and floor.",
                   F, "High", "Medium", "Approved", kEngineer}},
              {1, {"Refuse a booking that overlaps another",
                   "A booking that would overlap an existing booking of the same room is refused, and the user "
                   "is told which booking is in the way.",
                   F, "High", "Low", "Validated", kEngineer}},
              {0, {"Book a repeating meeting",
                   "A user can book the same room every day, every week or every month until an end date. "
                   "Dates on which the room is taken are listed before anything is booked.",
                   F, "Medium", "High", "Implemented", kOmar}},
              {0, {"Invite attendees from the staff directory",
                   "The organiser can pick attendees from the company's staff directory; each of them receives "
                   "an invitation by e-mail.",
                   F, "Low", "Medium", "Proposed", nullptr}},
              {0, {"Book on behalf of a colleague",
                   "An assistant can make a booking in a colleague's name; the colleague is the organiser and "
                   "the assistant is recorded as the one who booked.",
                   F, "Low", "Low", "Proposed", nullptr}},
          },
          {}},
         {"Changing and cancelling",
          "What the organiser can do with a booking once it is made.",
          {
              {0, {"Move a booking to another time or room",
                   "The organiser can move a booking to another time or another room; the same checks apply as "
                   "to a new booking.",
                   F, "Medium", "Medium", "Implemented", kEngineer}},
              {0, {"Cancel a booking",
                   "The organiser can cancel a booking up to its start time. The room is free again at once.",
                   F, "High", "Low", "Approved", kEngineer}},
              {1, {"Tell the attendees of a cancellation",
                   "When a booking is cancelled, every attendee receives an e-mail that names the meeting and "
                   "its time.",
                   F, "Medium", "Low", "Validated", kOmar}},
              {0, {"Release a room that nobody checked in to",
                   "A booking that nobody has checked in to 15 minutes after its start is cancelled, and the "
                   "room is free for others.",
                   F, "Low", "Medium", "Proposed", nullptr}},
          },
          {}},
     }},
    {"Accounts and access",
     "Who may use the service and what each of them may do.",
     {
         {0, {"Only the organiser or an administrator changes a booking",
              "Nobody but the organiser of a booking and the service's administrators can move or cancel it.",
              C, "High", "Low", "Approved", kEngineer}},
         {0, {"Let administrators manage rooms and users",
              "Administrators can add, change and remove rooms, and can give or take the administrator role.",
              F, "Medium", "Medium", "Implemented", kEngineer}},
         {0, {"Keep a record of every change to a booking",
              "Every booking keeps a record of who made, moved or cancelled it and when; the record is kept "
              "for two years.",
              C, "Medium", "Medium", "Implemented", kOmar}},
         {0, {"Remove the bookings of a person who leaves",
              "When a person leaves the company, their future bookings are cancelled and their attendees are "
              "told.",
              F, "Low", "Medium", "Proposed", nullptr}},
     },
     {
         {"Sign-in",
          "How a user proves who they are.",
          {
              {0, {"Sign in with the company account",
                   "Users sign in with their company account and password; the service keeps no passwords of "
                   "its own.",
                   C, "High", "Medium", "Validated", kEngineer}},
              {0, {"End an idle session after 30 minutes",
                   "A session in which the user has done nothing for 30 minutes ends, and the next action asks "
                   "for the sign-in again.",
                   C, "Medium", "Low", "Implemented", kEngineer}},
          },
          {}},
     }},
    {"Performance and operation",
     "How fast, how available and how safe the service is.",
     {
         {0, {"Show the free rooms within two seconds",
              "The list of free rooms appears within two seconds of the search, for nine searches in ten, "
              "measured at the user's desk.",
              N, "High", "High", "Validated", kOmar}},
         {0, {"Serve 500 users at the same time",
              "The service answers as fast as required above while 500 users work with it at the same time.",
              N, "High", "High", "Implemented", kOmar}},
         {0, {"Be available during office hours",
              "The service is available 99.5 % of the time between 07:00 and 19:00 on working days.",
              N, "Medium", "Medium", "Proposed", nullptr}},
         {0, {"Back up the bookings every night",
              "All bookings are backed up every night; a backup can be restored within four hours.",
              N, "Medium", "Low", "Approved", kOmar}},
         {0, {"Work in current browsers",
              "The service works in the current and the previous version of the common desktop and mobile "
              "browsers, without a plug-in.",
              C, "Medium", "Medium", "Proposed", nullptr}},
         {0, {"Meet the accessibility guidelines",
              "Every page can be used with the keyboard alone and with a screen reader.",
              C, "Low", "Medium", "Proposed", nullptr}},
     },
     {}},
    {"Reports",
     "What the facilities team learns about the use of the rooms.",
     {
         {0, {"Report how often each room is used",
              "A monthly report shows, for each room, the hours booked, the hours used and the bookings "
              "released because nobody came.",
              F, "Medium", "Medium", "Proposed", nullptr}},
         {1, {"Export a month's bookings as a spreadsheet",
              "The bookings of a month can be exported as a CSV file that a spreadsheet opens.",
              F, "Low", "Low", "Proposed", nullptr}},
     },
     {}},
};

// Both ends must repeat a summary from kSpecification exactly, and summaries must stay unique for
// a lookup to find one requirement. Relations cross packages in both directions: finding rooms by
// equipment, in the first package, depends on the free-rooms list in the second, while releasing
// an unused room depends on the door screen in the first. Both ends therefore exist only after the
// whole specification has been made. The dependencies form no loop; moving a booking depends on
// the overlap refusal, which depends on the free-rooms list, and the chain ends there.
const std::vector<SampleRelation> kRelations = {
    {"Refuse a booking that overlaps another", "Show the free rooms for the chosen time", SampleRelation::Dependency},
    {"Book a repeating meeting", "Book a room for a time slot", SampleRelation::Dependency},
    {"Move a booking to another time or room", "Refuse a booking that overlaps another", SampleRelation::Dependency},
    {"Release a room that nobody checked in to", "Show the day's bookings at the door", SampleRelation::Dependency},
    {"Find rooms by their equipment", "Show the free rooms for the chosen time", SampleRelation::Dependency},
    {"Close a room for maintenance", "Keep a list of rooms", SampleRelation::Dependency},
    {"Only the organiser or an administrator changes a booking", "Sign in with the company account",
     SampleRelation::Dependency},
    {"Show the free rooms within two seconds", "Show the free rooms for the chosen time", SampleRelation::Trace},
    {"Keep a record of every change to a booking", "Move a booking to another time or room", SampleRelation::Trace},
    {"Keep a list of rooms", "Record the equipment of each room", SampleRelation::Aggregation},
    {"Report how often each room is used", "Release a room that nobody checked in to", SampleRelation::Aggregation},
    {"Let administrators manage rooms and users", "Keep a list of rooms", SampleRelation::Nesting},
};

}  // namespace dorvane::sample
