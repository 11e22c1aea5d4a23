// The explanation the error trap logs and shows for each error number.
#include <array>
#include <climits>

#include "exits/error_trap.h"

namespace korvane {

namespace {

// This text is shared by every number that points at the door's own code; six rows use it, so one
// change here reaches all of them.
constexpr const char* code_error = " Door Code Error. Please Notify Venmark Immediately!";

// One row of the table, mapping a closed range of error numbers to a single text.
struct Explanation {
  int lowest;
  int highest;  // inclusive
  const char* text;
};

// Two-part explanations are joined by a bare carriage return. Numbers in no row (21 to
// 23, 26 to 39, 58, 60, 65, 66) have no explanation.
constexpr std::array<Explanation, 20> explanations{{
    {1, 6, code_error},
    {7, 7, " Not Enough RAM Available To Operate Door."},
    {8, 20, code_error},
    {24, 25, " Device Fault or Time Out. Check Your Modem."},
    {40, 51, code_error},
    {52, 52,
     " Bad Port. This Door Will Not Run On COM3, COM4, Non-Stanard Ports, or LANS"
     "\r"
     " If This Does Not Apply, Check Your Drop File And Then Your Modem"},
    {53, 53,
     " File Not Found. Either A File To This Door Is Missing, Or You Did Not Set Up"
     "\r"
     " The Paths In The .CFG Properly."},
    {54, 56, code_error},
    {57, 57,
     " Comm Port I/O Error. Check Dropfile Contents or Rate Port Is Locked At."
     "\r"
     " This Is A SETUP or HARDWARE Configuration Problem."},
    {59, 59, code_error},
    {61, 61, " Disk Full!! Better Check Your System!"},
    {62, 63, code_error},
    {64, 64, " Bad File Name Specified."},
    {67, 67, " Too Many Files Open! Increase Your FILES= Statement In CONFIG.SYS"},
    {68, 68, " Modem Not Found. Check Drop File. Check Modem. Drop Modem. Check Door."},
    {69, 69, " Comm-Buffer OVERFLOW! Check Modem Manual For Proper Buffer Set Up."},
    {70, 70, " Permission Denied. Required File Has Been Made READ ONLY."},
    {71, 71, " Disk Not Ready! Hardware Failure Or Drive Not Available."},
    {72, 72, " Drive Or Disk Phusically Defective. Replace or Repair."},
    {73, INT_MAX,
     " Path And/Or File Not Available. Check Your .CFG File. Make Sure All"
     "\r"
     " Required Files Are Present. Check Your Drop File."},
}};

}  // namespace

// Returns the text of the first row whose range holds the number, scanning rows in order. For
// example, 55 falls in 54 to 56 and gets the code-error text, and the last row reaching INT_MAX
// gives 255 the path text.
std::string explanation_for(int error_number) {
  for (const Explanation& row : explanations)
    if (error_number >= row.lowest && error_number <= row.highest) return row.text;
  // Numbers in no row, such as 30, 0 or a negative number, fall through to here; the trap then
  // shows and logs an empty explanation line.
  return "";
}

}  // namespace korvane
