#pragma once

// The enumerations of the communication-only server's interface IVentrel.
// Both are 32-bit, as automation enumerations are; their values are the
// transport status codes and interface types of PellixTypes.h, one for one.

#include <cstdint>

// The status every IVentrel method hands back in its last parameter.
enum Tag_VENTREL_ERRORS : std::int32_t {
    STATUS_OK = 0,
    COULD_NOT_READ_MESSAGE = 1,
    COULD_NOT_WRITE_MESSAGE = 2,
    NO_COM_PORT_INITIALIZED = 3,
    NO_INTERFACE_SELECTED = 4,
    COULD_NOT_PURGE_QUEUE = 5,
    COULD_NOT_SET_TIMEOUT = 6,
    UNABLE_TO_OPEN_COM_PORT = 7,
    UNABLE_TO_CONFIGURE_SERIAL_PORT = 8,
    UNABLE_TO_SETUP_QUEUE_FOR_SERIAL_PORT = 9,
    STATUS_NA = 10,
    BAD_POINTER = 11,
    CRC_ERROR = 12,
    MESSAGE_WRONG_SIZE = 13,
    NODE_IN_USE = 14,
    FAILED_CREATING_INTERFACE = 15,
    WRONG_SEQUENCE_NUMBER_RECEIVED = 16,
};

// The transports an IVentrel object can switch between.
enum Tag_DRIVE_COMMUNICATION_INTERFACES : std::int32_t {
    RS_232_INTERFACE = 0,
    SYNQ_NET_INTERFACE = 1,
    COMM_GATEWAY_INTERFACE = 2,
    KVASER_CAN_INTERFACE = 3,
    ETHERNET_INTERFACE = 4,
    POWER_LINK_INTERFACE = 5,
    RS_485_INTERFACE = 6,
    USB_INTERFACE = 7,
};
