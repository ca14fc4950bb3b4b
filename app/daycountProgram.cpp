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

constexpr std::array<QuestionDescriptor, 6> questionTable = {
    question(Text::calendarQuestion), question(Text::dayQuestion), question(Text::monthQuestion),
    question(Text::yearQuestion),     question(Text::eraQuestion), question(Text::againQuestion),
};

}  // namespace

DaycountProgram::DaycountProgram(RuntimeCore& core)
    : core_(core),
      console_(core.host),
      input_(console_, core.host, StringConstantTable(stringConstantTable), core.termination) {}

void DaycountProgram::detectDisplay(bool herculesYes) { console_.detectDisplay(herculesYes); }

void DaycountProgram::initConsole() {
  console_.initConsole();
  core_.termination.attachScreen(console_);
}

void DaycountProgram::fillFacilityTable(FacilityTable& table) {
  ArithmeticUnit& unit = *core_.arithmetic;
  RuntimeErrors& errors = core_.errors;
  table.install(FacilitySlot::beginProgramBody,
                [this](ServiceRegisters&) { beginProgramBody(core_, *this); });
  table.install(FacilitySlot::endProgram,
                [this](ServiceRegisters&) { core_.termination.endProgram(); });
  table.install(FacilitySlot::raiseError, [&errors](ServiceRegisters& r) {
    errors.raiseError(static_cast<RuntimeErrorCode>(r.word));
  });
  table.install(FacilitySlot::clearScreen, [this](ServiceRegisters&) { console_.clearScreen(); });
  table.install(FacilitySlot::endLine, [this](ServiceRegisters&) { console_.endLine(); });
  table.install(FacilitySlot::writeText,
                [this](ServiceRegisters&) { console_.writeText(*strings_); });
  table.install(FacilitySlot::writeNumber, [this](ServiceRegisters& r) {
    writeNumber(console_, *core_.arithmetic, core_.errors, r.top);
  });
  table.install(FacilitySlot::beginInput, [this](ServiceRegisters& r) {
    input_.beginInput(questionTable[r.word % questionTable.size()]);
  });
  table.install(FacilitySlot::nextStringItem,
                [this](ServiceRegisters&) { conversion_->nextStringItem(); });
  table.install(FacilitySlot::nextNumberItem,
                [this](ServiceRegisters& r) { r.setTop(conversion_->nextNumberItem()); });
  table.install(FacilitySlot::loadConstant,
                [this](ServiceRegisters& r) { strings_->loadConstant(r.word); });
  table.install(FacilitySlot::loadVariable,
                [this](ServiceRegisters& r) { strings_->loadVariable(r.word); });
  table.install(FacilitySlot::assignString,
                [this](ServiceRegisters& r) { strings_->assignString(*r.stringVariable); });
  table.install(FacilitySlot::compareStrings, [this](ServiceRegisters& r) {
    r.order = static_cast<std::uint8_t>(strings_->compareStrings());
  });
  table.install(FacilitySlot::allocateString,
                [this](ServiceRegisters& r) { r.word = store_->allocateString(r.word); });
  table.install(FacilitySlot::releaseString,
                [this](ServiceRegisters& r) { store_->releaseString(r.word); });
  table.install(FacilitySlot::checkArithmetic,
                [&unit](ServiceRegisters&) { unit.checkArithmetic(); });
  table.install(FacilitySlot::compareReals, [&unit](ServiceRegisters& r) {
    r.order = static_cast<std::uint8_t>(unit.compareReals(r.top, r.real));
  });
  table.install(FacilitySlot::intFloor,
                [&unit](ServiceRegisters& r) { r.setTop(unit.intFloor(r.top)); });
}

void DaycountProgram::clearVariablesAndStore() {
  variables_ = ProgramVariables{};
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

void DaycountProgram::buildFrame() { strings_->resetStack(); }

void DaycountProgram::runProgramBody() {
  ServiceRegisters registers;
  ProgramServices services(core_.facilities, core_.work, *core_.arithmetic, registers);
  runDialogue(services, variables_);
}

int runDaycount(platform::Platform& host) {
  RuntimeCore core(host);
  DaycountProgram program(core);
  return startProgram(core, program);
}

}  // namespace daycount
