// The extension's client of bvxlsp: the server is started for the two kinds of bvxc
// source, the program named by the setting bvxlsp.path ("bvxlsp" on the PATH).
const vscode = require("vscode");
const { LanguageClient } = require("vscode-languageclient/node");

let client;

exports.activate = function () {
  const command = vscode.workspace.getConfiguration("bvxlsp").get("path") || "bvxlsp";
  client = new LanguageClient("bvxlsp", "bvxlsp", { command }, {
    documentSelector: [
      { scheme: "file", language: "bvxc-instruments" },
      { scheme: "file", language: "bvxc-tracks" },
    ],
  });
  return client.start();
};

exports.deactivate = function () {
  return client ? client.stop() : undefined;
};
