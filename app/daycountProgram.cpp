/*
 * Builds the program's parts on the run-time core and binds them to the facility slots through
 * which the program body reaches them. Operands and results cross that table in registers_, which
 * runProgramBody also hands to ProgramServices, so both sides see the same fields. The string
 * store, string values and answer conversion come into being only in clearVariablesAndStore; the
 * slots look them up at each call, so the table can be filled before they exist.
 */
#include "app/daycountProgram.h"

#include "app/constantTexts.h"
#include "app/dialogue.h"
#include "console/writeNumber.h"

namespace daycount {

namespace {

// The dialogue's questions: every one shows "? " and ends its line.
constexpr QuestionDescriptor question(std::uint16_t prompt) {
  return QuestionDescriptor{prompt, false, false};
}

// Indexed by the Question enumeration's value, so the entries must keep its order: calendar is 0,
// again is 5.
constexpr std::array<QuestionDescriptor, 6> questionTable = {
    question(Text::calendarQuestion), question(Text::dayQuestion), question(Text::monthQuestion),
    question(Text::yearQuestion),     question(Text::eraQuestion), question(Text::againQuestion),
};

}  // namespace

DaycountProgram::DaycountProgram(RuntimeCore& core, ProgramBody* body)
    : core_(core),
      body_(body),
      console_(core.host),
      input_(console_, core.host, StringConstantTable(stringConstantTable), core.termination) {}

void DaycountProgram::detectDisplay(bool herculesYes) { console_.detectDisplay(herculesYes); }

void DaycountProgram::initConsole() {
  console_.initConsole();
  core_.termination.attachScreen(console_);
}

void DaycountProgram::fillFacilityTable(FacilityTable& table) {
  ArithmeticUnit& unit = *core_.arithmetic;
  table.install(FacilitySlot::beginProgramBody, [this] { beginProgramBody(core_, *this); });
  table.install(FacilitySlot::endProgram, [this] { core_.termination.endProgram(); });
  table.install(FacilitySlot::clearScreen, [this] { console_.clearScreen(); });
  table.install(FacilitySlot::endLine, [this] { console_.endLine(); });
  table.install(FacilitySlot::writeText, [this] { console_.writeText(*strings_); });
  table.install(FacilitySlot::writeNumber,
                [this] { writeNumber(console_, *core_.arithmetic, core_.errors, registers_.top); });
  table.install(FacilitySlot::beginInput, [this] {
    // The remainder keeps the index inside the table whatever the register holds: 7 would give
    // entry 1, the day question.
    input_.beginInput(questionTable[registers_.word % questionTable.size()]);
  });
  table.install(FacilitySlot::nextStringItem, [this] { conversion_->nextStringItem(); });
  table.install(FacilitySlot::nextNumberItem,
                [this] { registers_.setTop(conversion_->nextNumberItem()); });
  table.install(FacilitySlot::loadConstant, [this] { strings_->loadConstant(registers_.word); });
  table.install(FacilitySlot::loadVariable, [this] { strings_->loadVariable(registers_.word); });
  table.install(FacilitySlot::assignString,
                [this] { strings_->assignString(*registers_.stringVariable); });
  table.install(FacilitySlot::compareStrings, [this] {
    // Both comparison slots leave their result in this one field, so a caller must read it before
    // the next comparison overwrites it.
    registers_.order = static_cast<std::uint8_t>(strings_->compareStrings());
  });
  // Bound to the unit present when the table is filled, whereas the other arithmetic slots follow
  // core_.arithmetic at each call.
  table.install(FacilitySlot::checkArithmetic, [&unit] { unit.checkArithmetic(); });
  table.install(FacilitySlot::compareReals, [this] {
    registers_.order =
        static_cast<std::uint8_t>(core_.arithmetic->compareReals(registers_.top, registers_.real));
  });
  table.install(FacilitySlot::intFloor,
                [this] { registers_.setTop(core_.arithmetic->intFloor(registers_.top)); });
}

void DaycountProgram::clearVariablesAndStore() {
  variables_ = ProgramVariables{};
  // Built once, in this order, because each object is made from the ones before it; a later call
  // keeps them and only clears the variables and sets up the store again.
  if (!store_) {
    StoreLayout layout;
    layout.firstTableParagraph = core_.memory.firstTableParagraph;
    layout.poolStartParagraph = core_.memory.poolStartParagraph;
    layout.poolLimitParagraph = core_.work.topOfMemoryParagraphs;
    layout.arenaBytes = buildSettings.arenaBytes;
    layout.dataAreaParagraph = core_.memory.dataAreaParagraph;
    store_.emplace(core_.host.memoryBlock(), layout, core_.errors);
    strings_.emplace(*store_, StringConstantTable(stringConstantTable));
    conversion_.emplace(input_.answer(), *strings_, *core_.arithmetic);
  }
  store_->setUpStringStore();
}

// Needs strings_, so clearVariablesAndStore must have run first.
void DaycountProgram::buildFrame() { strings_->resetStack(); }

void DaycountProgram::runProgramBody() {
  registers_ = ServiceRegisters{};  // clear at each start of the body
  ProgramServices services(core_.facilities, core_.work, *core_.arithmetic, registers_);
  if (body_ != nullptr) {
    body_->run(services, variables_, input_.answer(), core_.errors, core_.work);
  } else {
    // Unlike a body's run, this never returns; control leaves it through endProgram.
    runDialogue(services, variables_);
  }
}

int runDaycount(platform::Platform& host, ProgramBody* body) {
  RuntimeCore core(host);
  // Declared after the core, and so destroyed before it, because the program holds a reference to
  // the core.
  DaycountProgram program(core, body);
  return startProgram(core, program);
}

}  // namespace daycount
